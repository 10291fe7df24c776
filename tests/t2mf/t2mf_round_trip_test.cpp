// Random valid event texts, several tracks that step back in time and every
// event form, must come back from t2mf and midicsv as exactly the events the
// text says, in time order per track.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <random>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "t2mf_run.h"

namespace t2mf_test {
namespace {

// Choices from a fixed seed. The engine's output is fixed by the standard,
// the library's distributions are not, so numbers are mapped here.
class Dice {
 public:
  explicit Dice(uint32_t seed) : engine_(seed) {}
  // `n` must be above zero, since it is the divisor; the result runs from 0 to `n` - 1.
  uint32_t Below(uint32_t n) { return static_cast<uint32_t>(engine_() % n); }
  // Both ends are included: Between(-7, 7) draws Below(15), 0 to 14, and shifts it down by 7.
  // `high` must not be below `low`.
  int Between(int low, int high) { return low + static_cast<int>(Below(high - low + 1)); }
  bool OneIn(uint32_t n) { return Below(n) == 0; }

 private:
  std::mt19937 engine_;
};

// One event as midicsv shows it: time and the columns after the time.
struct Row {
  uint32_t time;
  std::string columns;
};

// What an event does to the set of sounding notes that ExpectedRows keeps; everything except note
// ons and note offs stays at kNone.
enum class NoteEffect { kNone, kStarts, kEnds };

// The text for t2mf and the row expected from midicsv are built side by side from the same drawn
// numbers, so the expectation never depends on parsing the text.
struct GeneratedEvent {
  std::string text;  // the event form, after the time
  std::string columns;
  NoteEffect effect = NoteEffect::kNone;
  int channel = 0;  // 0 to 15, for note effects
  int note = 0;
};

std::string Blanks(Dice& dice) {
  static const char* const kBlanks[] = {" ", "\t", "  ", " \t "};
  return kBlanks[dice.Below(4)];
}

// Styles 0 and 3 both leave the word as spelled, so about half the words keep the caller's case.
std::string InSomeCase(Dice& dice, std::string word) {
  const uint32_t style = dice.Below(4);
  for (char& c : word) {
    if (style == 1) {
      c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    } else if (style == 2) {
      c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
  }
  return word;
}

// `note` as a number or spelled as a letter, accidentals and octave.
std::string NoteText(Dice& dice, int note) {
  // Indexed by semitone within the octave; '?' marks the semitones that have no plain letter and
  // need an accidental.
  static const char kLetters[] = "C?D?EF?G?A?B";
  for (;;) {
    if (dice.OneIn(3)) {
      return std::to_string(note);
    }
    // For note 61, +1 gives natural 60, so "C#5" or "C+5"; -1 gives 62, so "D-5" or "Db5"; 0 lands
    // on a '?' and draws again. The natural may pass 127: note 127 with -2 is spelled from 129, an
    // A in octave 10 with two flats.
    const int accidentals = dice.Between(-2, 2);
    const int natural = note - accidentals;
    // The sign test has to come first, because a negative remainder would index before the array.
    // Retrying ends sooner or later, as each round has a one in three chance of returning the
    // plain number.
    if (natural < 0 || kLetters[natural % 12] == '?') {
      continue;
    }
    std::string text(1, kLetters[natural % 12]);
    if (dice.OneIn(2)) {
      text[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(text[0])));
    }
    for (int i = 0; i < std::abs(accidentals); ++i) {
      // Each sign is drawn separately, so a double sharp may come out mixed, as in "C#+5".
      text += accidentals > 0 ? (dice.OneIn(2) ? '#' : '+') : (dice.OneIn(2) ? '-' : 'b');
    }
    return text + std::to_string(natural / 12);
  }
}

// A channel event form with its key=value fields in a random order.
std::string ChannelForm(Dice& dice, const std::string& keyword,
                        std::vector<std::pair<std::string, std::string>> fields) {
  // A Fisher-Yates shuffle through Dice; std::shuffle may order the fields differently from one
  // standard library to another.
  for (size_t i = fields.size(); i > 1; --i) {
    std::swap(fields[i - 1], fields[dice.Below(static_cast<uint32_t>(i))]);
  }
  std::string text = InSomeCase(dice, keyword);
  for (const auto& [key, value] : fields) {
    text += Blanks(dice) + InSomeCase(dice, key) + "=" + value;
  }
  return text;
}

std::string Columns(const std::string& type, const std::vector<int>& values) {
  std::string text = type;
  for (int value : values) {
    text += ", " + std::to_string(value);
  }
  return text;
}

// `form` indexes both tables: 0 is a note on, 1 a note off, 2 polyphonic aftertouch.
GeneratedEvent NoteEvent(Dice& dice, int form) {
  static const char* const kKeywords[] = {"On", "Off", "PoPr"};
  static const char* const kTypes[] = {"Note_on_c", "Note_off_c", "Poly_aftertouch_c"};
  // The text counts channels from 1 and midicsv from 0, so ch=16 must come back as 15.
  const int channel = dice.Between(1, 16);
  const int note = dice.Between(0, 127);
  // Zero is drawn a third of the time because a note on with volume 0 stays a Note_on_c row yet
  // ends the note, which the effect below reflects.
  const int value = dice.OneIn(3) ? 0 : dice.Between(1, 127);
  const std::string value_key = form == 2 ? "val" : "vol";
  return {ChannelForm(dice, kKeywords[form],
                      {{"ch", std::to_string(channel)},
                       {"note", NoteText(dice, note)},
                       {value_key, std::to_string(value)}}),
          Columns(kTypes[form], {channel - 1, note, value}),
          form == 2 ? NoteEffect::kNone
                    : (form == 0 && value > 0 ? NoteEffect::kStarts : NoteEffect::kEnds),
          channel - 1, note};
}

GeneratedEvent OtherChannelEvent(Dice& dice, int form) {
  const int channel = dice.Between(1, 16);
  const std::string ch = std::to_string(channel);
  const int a = dice.Between(0, 127);
  const int b = dice.Between(0, 127);
  switch (form) {
    case 0:
      return {ChannelForm(dice, "Par",
                          {{"ch", ch}, {"con", std::to_string(a)}, {"val", std::to_string(b)}}),
              Columns("Control_c", {channel - 1, a, b})};
    case 1:
      return {ChannelForm(dice, "ProgCh", {{"ch", ch}, {"prog", std::to_string(a)}}),
              Columns("Program_c", {channel - 1, a})};
    case 2:
      return {ChannelForm(dice, "ChPr", {{"ch", ch}, {"val", std::to_string(a)}}),
              Columns("Channel_aftertouch_c", {channel - 1, a})};
  }
  // Forms past the switch are pitch bends, whose single value has 14 bits, hence the limit of
  // 16383.
  const int bend = dice.Between(0, 16383);
  return {ChannelForm(dice, "Pb", {{"ch", ch}, {"val", std::to_string(bend)}}),
          Columns("Pitch_bend_c", {channel - 1, bend})};
}

GeneratedEvent SettingEvent(Dice& dice, int form) {
  if (form == 0) {
    // The tempo field of a MIDI file is three bytes wide, so 16777215 is the largest value that
    // fits.
    const int tempo = dice.Between(1, 16777215);
    return {InSomeCase(dice, "Tempo") + Blanks(dice) + std::to_string(tempo),
            Columns("Tempo", {tempo})};
  }
  if (form == 1) {
    // The text carries the denominator itself and the row its power of two: 6/8 is expected as 6,
    // 3. The largest denominator drawn is 128.
    const int n = dice.Between(0, 255), log2 = dice.Between(0, 7);
    const int cc = dice.Between(0, 255), bb = dice.Between(0, 255);
    return {InSomeCase(dice, "TimeSig") + Blanks(dice) + std::to_string(n) + "/" +
                std::to_string(1 << log2) + Blanks(dice) + std::to_string(cc) + Blanks(dice) +
                std::to_string(bb),
            Columns("Time_signature", {n, log2, cc, bb})};
  }
  // The mode is written in a random case but expected in lower case.
  const int key = dice.Between(-7, 7);
  const std::string mode = dice.OneIn(2) ? "major" : "minor";
  return {InSomeCase(dice, "KeySig") + Blanks(dice) + std::to_string(key) + Blanks(dice) +
              InSomeCase(dice, mode),
          Columns("Key_signature", {key}) + ", \"" + mode + "\""};
}

GeneratedEvent TextEvent(Dice& dice) {
  static const char* const kKeywords[] = {"Text",  "Copyright", "TrkName", "InstrName",
                                          "Lyric", "Marker",    "Cue"};
  static const char* const kTypes[] = {"Text_t",  "Copyright_t", "Title_t",    "Instrument_name_t",
                                       "Lyric_t", "Marker_t",    "Cue_point_t"};
  const uint32_t kind = dice.Below(7);
  std::string text, quoted;
  for (int length = dice.Between(0, 12); length > 0; --length) {
    // Draws printable ASCII, with the backslash turned into a quote so that no escape sequence can
    // arise. Inner quotes go into the event text bare and into the CSV column doubled: a"b is
    // expected as "a""b".
    char c = static_cast<char>(dice.Between(' ', '~'));
    c = c == '\\' ? '"' : c;
    text += c;
    quoted += c == '"' ? "\"\"" : std::string(1, c);
  }
  return {InSomeCase(dice, "Meta") + Blanks(dice) + InSomeCase(dice, kKeywords[kind]) +
              Blanks(dice) + "\"" + text + "\"",
          std::string(kTypes[kind]) + ", \"" + quoted + "\""};
}

GeneratedEvent DataEvent(Dice& dice) {
  const int type = dice.OneIn(4) ? 0x7F : dice.Between(0x60, 0x7E);
  std::string text = InSomeCase(dice, "Meta") + Blanks(dice);
  char number[8];
  // Without a prefix the type is decimal, while the data bytes below are hexadecimal either way: a
  // bare 10 means type 10 here but byte 16 there.
  std::snprintf(number, sizeof(number), dice.OneIn(2) ? "0x%02x" : "%d", type);
  text += number;
  std::vector<int> bytes;
  for (int count = dice.Between(0, 5); count > 0; --count) {
    bytes.push_back(dice.Between(0, 255));
    std::snprintf(number, sizeof(number), dice.OneIn(2) ? "0x%02X" : "%02x", bytes.back());
    text += Blanks(dice) + number;
  }
  // The byte count precedes the bytes, and for types other than 0x7F the type goes before the
  // count: type 0x60 with bytes 1 and 255 gives 96, 2, 1, 255.
  std::vector<int> columns = {static_cast<int>(bytes.size())};
  columns.insert(columns.end(), bytes.begin(), bytes.end());
  if (type == 0x7F) {
    return {text, Columns("Sequencer_specific", columns)};
  }
  columns.insert(columns.begin(), type);
  return {text, Columns("Unknown_meta_event", columns)};
}

// Any event form; note ons and offs come most often, as in real pieces.
GeneratedEvent AnyEvent(Dice& dice) {
  // Out of 18: three note ons, three note offs, one polyphonic aftertouch, four other channel
  // forms, three settings, two texts and two data events.
  const uint32_t form = dice.Below(18);
  if (form < 7) {
    return NoteEvent(dice, form < 3 ? 0 : form < 6 ? 1 : 2);
  }
  if (form < 11) {
    return OtherChannelEvent(dice, static_cast<int>(form - 7));
  }
  if (form < 14) {
    return SettingEvent(dice, static_cast<int>(form - 11));
  }
  return form < 16 ? TextEvent(dice) : DataEvent(dice);
}

struct GeneratedTrack {
  std::vector<Row> rows;  // in file order
  uint32_t last_time = 0;
  uint32_t meta_end = 0;
};

struct GeneratedFile {
  std::string text;
  std::vector<std::vector<Row>> expected_tracks;
  // Note ons with a volume above 0 over all tracks, counting a note struck again while it still
  // sounds.
  uint64_t notes = 0;
};

std::string LineEnd(Dice& dice) {
  return (dice.OneIn(2) ? "\r\n" : "\n") + std::string(dice.OneIn(8) ? "\n" : "");
}

// The next time: mostly forward, sometimes back as held-back note offs go,
// now and then far ahead.
uint32_t NextTime(Dice& dice, uint32_t time) {
  if (time > 0 && dice.OneIn(5)) {
    // Goes back by 0 to 60 ticks but never past zero, which would wrap the unsigned time.
    return time - dice.Below(std::min<uint32_t>(time, 60) + 1);
  }
  return time + (dice.OneIn(20) ? dice.Below(300000) : dice.Below(120));
}

// What midicsv must show of a track: events by time, stable for equal
// times, notes still sounding closed at the end, then the end of track.
std::vector<Row> ExpectedRows(std::vector<std::pair<Row, GeneratedEvent>> events,
                              uint32_t meta_end) {
  // Stability matters because a step of 0 ticks is possible, and events at one time must keep
  // their order in the text.
  std::stable_sort(events.begin(), events.end(),
                   [](const auto& a, const auto& b) { return a.first.time < b.first.time; });
  // The set's order, by channel and then note, is also the order in which the closing note offs
  // are expected. A note struck twice is held once and so gets one closing row.
  std::set<std::pair<int, int>> sounding;
  uint32_t end = meta_end;
  std::vector<Row> rows;
  for (const auto& [row, event] : events) {
    rows.push_back(row);
    // The track ends at its latest event or at the Meta TrkEnd time, whichever is later; an early
    // TrkEnd cuts nothing off.
    end = std::max(end, row.time);
    if (event.effect == NoteEffect::kStarts) {
      sounding.insert({event.channel, event.note});
    } else if (event.effect == NoteEffect::kEnds) {
      sounding.erase({event.channel, event.note});
    }
  }
  for (const auto& [channel, note] : sounding) {
    rows.push_back({end, Columns("Note_off_c", {channel, note, 0})});
  }
  rows.push_back({end, "End_track"});
  return rows;
}

// Returns the track's text and, on the way, adds its note count and expected rows to `file`. With
// no events drawn, the track is still valid.
std::string GenerateTrack(Dice& dice, GeneratedFile& file) {
  std::string text = InSomeCase(dice, "MTrk") + LineEnd(dice);
  std::vector<std::pair<Row, GeneratedEvent>> events;
  uint32_t time = 0;
  for (int count = dice.Between(0, 40); count > 0; --count) {
    time = NextTime(dice, time);
    GeneratedEvent event = AnyEvent(dice);
    text += (dice.OneIn(6) ? Blanks(dice) : "") + std::to_string(time) + Blanks(dice) + event.text +
            (dice.OneIn(6) ? Blanks(dice) : "") + LineEnd(dice);
    file.notes += event.effect == NoteEffect::kStarts ? 1 : 0;
    // The Row copies the columns while the arguments are built, before the event is moved from
    // inside emplace_back.
    events.emplace_back(Row{time, event.columns}, std::move(event));
  }
  uint32_t meta_end = 0;
  if (!dice.OneIn(3)) {
    // Half of these times lie 0 to 99 ticks after the last written event, the others anywhere from
    // 0 up to it. Without the line, `meta_end` stays 0 and the events alone set the end.
    meta_end = dice.OneIn(2) ? time + dice.Below(100) : dice.Below(time + 1);
    text += std::to_string(meta_end) + Blanks(dice) + InSomeCase(dice, "Meta") + Blanks(dice) +
            InSomeCase(dice, "TrkEnd") + LineEnd(dice);
  }
  file.expected_tracks.push_back(ExpectedRows(std::move(events), meta_end));
  // This bare TrkEnd closes the track's text and is written even when a timed Meta TrkEnd came
  // before it.
  return text + InSomeCase(dice, "TrkEnd") + LineEnd(dice);
}

GeneratedFile GenerateFile(uint32_t seed) {
  Dice dice(seed);
  GeneratedFile file;
  const int tracks = dice.Between(1, 4);
  file.text = InSomeCase(dice, "MFile") + " 1 " + std::to_string(tracks) + " 480" + LineEnd(dice);
  for (int i = 0; i < tracks; ++i) {
    file.text += GenerateTrack(dice, file);
  }
  return file;
}

// Tracks are numbered from 1; the header and end-of-file rows carry track 0.
std::vector<std::string> ExpectedCsv(const GeneratedFile& file) {
  const size_t track_count = file.expected_tracks.size();
  std::vector<std::string> lines = {"0, 0, Header, 1, " + std::to_string(track_count) + ", 480"};
  for (size_t track = 1; track <= track_count; ++track) {
    const std::string number = std::to_string(track);
    lines.push_back(number + ", 0, Start_track");
    for (const Row& row : file.expected_tracks[track - 1]) {
      lines.push_back(number + ", " + std::to_string(row.time) + ", " + row.columns);
    }
  }
  lines.push_back("0, 0, End_of_file");
  return lines;
}

std::vector<std::string> SplitLines(const std::string& text) {
  std::vector<std::string> lines;
  size_t start = 0;
  // Text after the last newline is dropped, so output ending in a newline yields no extra empty
  // line.
  for (size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1) {
    lines.push_back(text.substr(start, end - start));
  }
  return lines;
}

TEST(T2mfRoundTripTest, RandomEventTextsComeBackThroughMidicsv) {
  ScratchDirectory dir;
  const std::string input = dir.Path("random.txt");
  const std::string midi = dir.Path("random.mid");
  // Each seed overwrites the same two files. GenerateFile depends on the seed alone, so the traced
  // number is enough to rebuild a failing input.
  for (uint32_t seed = 1; seed <= 50; ++seed) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    const GeneratedFile file = GenerateFile(seed);
    WriteFile(input, file.text);
    const ProgramResult result = RunT2mf({input, midi});
    // A failed run ends the whole test, as there may be no MIDI file to read back; the checks
    // after it let later seeds go on.
    ASSERT_EQ(result.status, 0) << result.err << file.text;
    EXPECT_EQ(result.err, "");
    const size_t tracks = file.expected_tracks.size();
    // Checks just the start of the summary, with singular forms for one: "1 track, 1 note, ".
    EXPECT_TRUE(result.out.starts_with(
        midi + ": " + std::to_string(tracks) + (tracks == 1 ? " track, " : " tracks, ") +
        std::to_string(file.notes) + (file.notes == 1 ? " note, " : " notes, ")))
        << result.out;
    EXPECT_EQ(SplitLines(Midicsv(midi)), ExpectedCsv(file)) << file.text;
  }
}

}  // namespace
}  // namespace t2mf_test
