#include "events/note_events.h"

#include <gtest/gtest.h>

#include "runtime/failure_of.h"
#include "runtime/run_time_error.h"
#include "runtime/text_echo.h"
#include "support/scratch_directory.h"
#include "t2mf/channel_event_scanner.h"

namespace mus {
namespace {

using test_support::ScratchDirectory;

// Converts score files (note lines only) one after another with one carried
// state, as the tracks of a run do.
class NoteEventsTest : public ::testing::Test {
 protected:
  NoteEventsTest() : file_(dir_.path() + "/E.TXT", RecordFile::Mode::kWriteEmpty) {
    event_text_.file = &file_;
  }

  // Returns the running time after the track, or -1 after a failure, whose
  // message goes to failure_.
  float Convert(const std::string& note_lines, const std::string& unit = "120",
                const std::string& channel = "1") {
    dir_.WriteFile("S.MUS", note_lines);
    RecordFile score(dir_.path() + "/S.MUS", RecordFile::Mode::kReadExisting);
    ScoreReader reader(score);
    VoiceSettings settings;
    settings.channel_text = channel;
    try {
      return NoteConverter(settings, unit, carried_, event_text_, echo_).ConvertNoteLines(reader);
    } catch (const RunTimeError& error) {
      failure_ = error.message();
      return -1;
    }
  }
  std::string Written() {
    file_.Close();
    return dir_.ReadFile("E.TXT");
  }
  const std::string& Shown() { return echo_.text(); }

  ScratchDirectory dir_;
  TextEcho echo_;
  RecordFile file_;
  EventText event_text_;
  CarriedNoteState carried_;
  std::string failure_;
};

TEST_F(NoteEventsTest, WorkedTrackWithTiesAndHeldBackNoteOff) {
  EXPECT_EQ(Convert("L04O4C\r\nMLL08O4DMN\r\nMLL08O4DMN\r\nL04O4E\r\nP04\r\nEND\r\n"), 480);
  EXPECT_EQ(Written(),
            "0 On ch=1 note=C5 vol=100\r\n107 On ch=1 note=C5 vol=0\r\n"
            "120 On ch=1 note=D5 vol=100\r\n239 On ch=1 note=D5 vol=0\r\n"
            "240 On ch=1 note=E5 vol=100\r\n347 On ch=1 note=E5 vol=0\r\n"
            "360 On ch=1 note=A5 vol=0\r\n");
  EXPECT_EQ(Shown(),
            "L04O4C   ----->   0 On ch=1 note=C5 vol=100\n"
            "        ----->107 On ch=1 note=C5 vol=0\n"
            "MLL08O4DMN   ----->   120 On ch=1 note=D5 vol=100\n"
            "MLL08O4DMN   ----->   L04O4E   ----->   240 On ch=1 note=E5 vol=100\n"
            "        ----->347 On ch=1 note=E5 vol=0\n"
            "P04   ----->   360 On ch=1 note=A5 vol=0\n"
            "END   ----->   ");
}

TEST_F(NoteEventsTest, HeldBackNoteOffMovesIntoTheNextTrack) {
  EXPECT_EQ(Convert("L04O4C\r\nMLL04O4DMN\r\nEND\r\n"), 240);
  EXPECT_EQ(Convert("L08O4E\r\nEND\r\n", "120", "2"), 60);
  EXPECT_EQ(Written(),
            "0 On ch=1 note=C5 vol=100\r\n107 On ch=1 note=C5 vol=0\r\n"
            "120 On ch=1 note=D5 vol=100\r\n"
            "239 On ch=1 note=D5 vol=0\r\n"  // old channel and old time
            "0 On ch=2 note=E5 vol=100\r\n53 On ch=2 note=E5 vol=0\r\n");
}

TEST_F(NoteEventsTest, TiesAcrossKinds) {
  // M then L of the same pitch: no note-on, its own note-off, the M's is never written.
  // M then a rest counting as a tie on A: nothing written for the rest.
  // M then a rest of another pitch: the pending note-off at the start of the rest - 1.
  EXPECT_EQ(Convert("MLL04O4CMN\r\nL04O4C\r\nMLL04O4AMN\r\nP04\r\nMLL04O4BMN\r\nP04\r\nEND\r\n"),
            720);
  EXPECT_EQ(Written(),
            "0 On ch=1 note=C5 vol=100\r\n227 On ch=1 note=C5 vol=0\r\n"
            "240 On ch=1 note=A5 vol=100\r\n"
            "480 On ch=1 note=B5 vol=100\r\n599 On ch=1 note=B5 vol=0\r\n"
            "600 On ch=1 note=A5 vol=0\r\n");
}

TEST_F(NoteEventsTest, OtherLineKindsAndEndTests) {
  // X after an L line sounds like that L line; "END$" ends the track after its events.
  EXPECT_EQ(Convert("L08O3C\r\nX\r\nP08\r\n\r\nEND$\r\nL04O4C\r\n"), 300);
  EXPECT_EQ(Written(),
            "0 On ch=1 note=C4 vol=100\r\n53 On ch=1 note=C4 vol=0\r\n"
            "60 On ch=1 note=X4 vol=100\r\n113 On ch=1 note=X4 vol=0\r\n"
            "120 On ch=1 note=A5 vol=0\r\n180 On ch=1 note=5 vol=0\r\n"
            "240 On ch=1 note=END5 vol=0\r\n");
}

TEST_F(NoteEventsTest, ShortDurationsAndTheEndRightAway) {
  EXPECT_EQ(Convert("END\r\n"), 0);
  EXPECT_EQ(Convert("L99O4C\r\nMLL99O4DMN\r\nL04O4E\r\nEND\r\n", "10"), 10);
  EXPECT_EQ(Written(),
            "0 On ch=1 note=C5 vol=100\r\n0 On ch=1 note=C5 vol=0\r\n"
            "0 On ch=1 note=D5 vol=100\r\n-1 On ch=1 note=D5 vol=0\r\n"
            "0 On ch=1 note=E5 vol=100\r\n8 On ch=1 note=E5 vol=0\r\n");
}

TEST_F(NoteEventsTest, FailuresKeepWhatWasWritten) {
  EXPECT_EQ(Convert("X\r\n"), -1);  // length code still 0 at the start of a track
  EXPECT_EQ(failure_, "Division by zero");
  EXPECT_EQ(Convert("L04O4C\r\nP4\r\n"), -1);
  EXPECT_EQ(failure_, "Division by zero");
  EXPECT_EQ(Convert("L04O\r\n"), -1);
  EXPECT_EQ(failure_, "Illegal function call");
  EXPECT_EQ(Written(), "0 On ch=1 note=C5 vol=100\r\n107 On ch=1 note=C5 vol=0\r\n");
  EXPECT_EQ(Shown(),
            "X   ----->   L04O4C   ----->   0 On ch=1 note=C5 vol=100\n"
            "        ----->107 On ch=1 note=C5 vol=0\nP4   ----->   L04O   ----->   ");
}

// Keeps what the observer is told, one text per note line.
class NoteLog : public NoteObserver {
 public:
  void NoteConverted(const ConvertedNote& note) override {
    log_ += std::to_string(note.score_line) + " " + static_cast<char>(note.fields.note_kind) +
            std::string(note.pitch_text) + std::to_string(static_cast<int>(note.octave_number)) +
            " " + std::to_string(static_cast<int>(note.duration)) + (note.tie ? " tie" : "") +
            (note.fields.dot_factor != 1 ? " dot" : "") + "\n";
  }
  std::string log_;
};

TEST(NoteObserverTest, SeesEveryNoteLineWithItsDurationAndTie) {
  ScratchDirectory dir;
  dir.WriteFile("S.MUS", "L04O4C#.\r\nMLL08O4DMN\r\nMLL08O4DMN\r\nP02\r\nEND\r\n");
  RecordFile score(dir.path() + "/S.MUS", RecordFile::Mode::kReadExisting);
  EventText event_text;  // no file: the lines go nowhere
  CarriedNoteState carried;
  TextEcho echo;
  VoiceSettings settings{"1", -1, 100};
  ScoreReader reader(score);
  NoteLog log;
  NoteConverter(settings, "120", carried, event_text, echo, &log).ConvertNoteLines(reader);
  EXPECT_EQ(log.log_, "1 LC#4 180 dot\n2 MD4 60\n3 MD4 60 tie\n4 PA4 240\n");
}

// An event time of 8 digits is refused where its line is formed: every note
// line's note-on first (a tie's too, before its duration and before a
// pending note-off is written), then its note-off, held back or not.
struct FirstTrack {
  std::string failure;
  std::string written;
  std::string shown;
};

// Converts `note_lines` as the first track of a run; the failure it meets
// and what the event text holds then.
FirstTrack ConvertAlone(const std::string& note_lines, const std::string& unit) {
  ScratchDirectory dir;
  dir.WriteFile("S.MUS", note_lines);
  RecordFile score(dir.path() + "/S.MUS", RecordFile::Mode::kReadExisting);
  RecordFile file(dir.path() + "/E.TXT", RecordFile::Mode::kWriteEmpty);
  EventText event_text{&file, 1};
  CarriedNoteState carried;
  TextEcho echo;
  VoiceSettings settings{"1", 0, 100};
  ScoreReader reader(score);
  FirstTrack run;
  run.failure = FailureOf(
      [&] { NoteConverter(settings, unit, carried, event_text, echo).ConvertNoteLines(reader); });
  file.Close();
  run.written = dir.ReadFile("E.TXT");
  run.shown = echo.text();
  return run;
}

TEST(NoteEventTimesTest, EightDigitsStopTheRunWhereTheLineIsFormed) {
  const std::string kRestThenM = "P04\r\nMLL04O4CMN\r\n";
  const std::string kFirstLines = "0 On ch=1 note=A5 vol=0\r\n5000000 On ch=1 note=C5 vol=100\r\n";
  const std::string kFirstShown =
      "P04   ----->   0 On ch=1 note=A5 vol=0\nMLL04O4CMN   ----->   5000000 On ch=1 note=C5 "
      "vol=100\n";
  // The echo shows the failing line up to the failure.
  struct Case {
    std::string note_lines;
    std::string written;
    std::string shown;
  } cases[] = {
      // its note-off at 18,000,000
      {"L01O4C\r\nEND\r\n", "0 On ch=1 note=C5 vol=100\r\n",
       "L01O4C   ----->   0 On ch=1 note=C5 vol=100\n"},
      // held back, never written
      {"MLL01O4CMN\r\nEND\r\n", "0 On ch=1 note=C5 vol=100\r\n",
       "MLL01O4CMN   ----->   0 On ch=1 note=C5 vol=100\n"},
      // a tie: before Division by zero
      {kRestThenM + "MLL00O4CMN\r\n", kFirstLines, kFirstShown + "MLL00O4CMN   ----->   "},
      // before the pending note-off is written
      {kRestThenM + "L04O4D\r\n", kFirstLines, kFirstShown + "L04O4D   ----->   "},
  };
  for (const Case& c : cases) {
    FirstTrack run = ConvertAlone(c.note_lines, "5000000");
    EXPECT_EQ(run.failure, "Overflow") << c.note_lines;
    EXPECT_EQ(run.written, c.written) << c.note_lines;
    EXPECT_EQ(run.shown, c.shown) << c.note_lines;
  }
}

}  // namespace
}  // namespace mus

namespace mus {
namespace {

// Each line a sink took, as the converter would see it: a note line read
// back into its values where the scanner takes it, any other line as text.
class SeenLines : public EventLineSink {
 public:
  void TakeEventLine(std::string_view line_text) override {
    uint32_t time = 0;
    t2mf::ChannelEvent event{};
    if (t2mf::ScanChannelEventLine(line_text, time, event)) {
      lines_.push_back(std::to_string(time) + ":" + std::string(event.view()));
    } else {
      lines_.push_back(std::string(line_text));
    }
  }
  void TakeNoteEvent(const NoteEventValues& values) override {
    lines_.push_back(std::to_string(values.time) + ":" +
                     std::string({static_cast<char>(values.status), static_cast<char>(values.key),
                                  static_cast<char>(values.velocity)}));
  }
  const std::vector<std::string>& lines() const { return lines_; }

 private:
  std::vector<std::string> lines_;
};

// The tracks converted with one carried state, the note lines as text or as
// values; returns what the sink saw, then the failure if any.
std::vector<std::string> SeenByTheConverter(const std::vector<std::string>& tracks,
                                            const std::string& unit, const VoiceSettings& settings,
                                            bool note_values) {
  ScratchDirectory dir;
  SeenLines seen;
  EventText event_text;
  event_text.sink = &seen;
  event_text.note_values = note_values;
  CarriedNoteState carried;
  TextEcho echo;
  std::string failure;
  try {
    for (const std::string& track : tracks) {
      dir.WriteFile("S.MUS", track);
      RecordFile score(dir.path() + "/S.MUS", RecordFile::Mode::kReadExisting);
      ScoreReader reader(score);
      NoteConverter(settings, unit, carried, event_text, echo).ConvertNoteLines(reader);
    }
  } catch (const RunTimeError& error) {
    failure = error.message();
  }
  std::vector<std::string> lines = seen.lines();
  lines.push_back(failure);
  return lines;
}

// Note lines handed over as values are the lines the converter would have
// read from their text, in the same order, across tracks, ties and held
// note-offs; values that are not plain (a channel or time the one-pass
// reading leaves to the general parser, a note it would refuse) go as text.
TEST(NoteValuesTest, ConverterSeesTheSameLinesAsFromTheText) {
  struct Case {
    const char* why;
    std::vector<std::string> tracks;
    std::string unit;
    std::string channel;
    float octave_shift;
  };
  const std::vector<Case> cases = {
      {"ties, held note-off across tracks",
       {"L04O4C\r\nMLL04O4DMN\r\nEND\r\n", "MLL04O4DMN\r\nL04O4D\r\nP04\r\nEND\r\n"},
       "120",
       "1",
       0},
      {"a held note-off written into the next track",
       {"MLL04O4CMN\r\nEND\r\n", "L08O4E\r\nX\r\nEND\r\n"},
       "120",
       "16",
       0},
      {"fractional times go as text",
       {"L04O4C\r\nMLL03O4DMN\r\nL04O4E.\r\nEND\r\n"},
       "100.5",
       "1",
       0},
      {"a channel the scanner does not take", {"L04O4C\r\nEND\r\n"}, "120", "x", 0},
      {"notes out of range and odd pitch texts",
       {"L04O9B\r\nL04O4H\r\nL04O4C#b\r\nMLL04O0C-MN\r\nEND\r\n"},
       "120",
       "02",
       1},
      {"negative octaves", {"L04O0C\r\nEND\r\n"}, "120", "1", -3},
      {"a time too large stops both alike",
       {"L99O4C\r\nL99O4C\r\nL99O4C\r\nEND\r\n"},
       "9e5",
       "1",
       0},
  };
  for (const Case& c : cases) {
    VoiceSettings settings;
    settings.channel_text = c.channel;
    settings.octave_shift = c.octave_shift;
    EXPECT_EQ(SeenByTheConverter(c.tracks, c.unit, settings, true),
              SeenByTheConverter(c.tracks, c.unit, settings, false))
        << c.why;
  }
}

}  // namespace
}  // namespace mus
