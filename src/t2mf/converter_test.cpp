#include "t2mf/converter.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "t2mf/line_reader.h"

namespace t2mf {
namespace {

// Keeps the file in memory; can be told to refuse tracks.
class StringOutput : public SmfOutput {
 public:
  bool AppendTrack(std::string_view chunk) override {
    tracks += chunk;
    return !refuse_tracks;
  }
  bool WriteHeader(std::string_view chunk) override {
    header = chunk;
    return true;
  }

  std::string header;
  std::string tracks;
  bool refuse_tracks = false;
};

// Feeds `text` line by line; returns false at the first refusal.
bool Convert(std::string_view text, Converter& converter) {
  while (!text.empty()) {
    const size_t end = std::min(text.find('\n'), text.size());
    if (!converter.ReadLine(text.substr(0, end))) {
      return false;
    }
    text.remove_prefix(std::min(end + 1, text.size()));
  }
  return converter.Finish();
}

// The line without a CR at its end, as LineReader hands it out.
std::string_view WithoutCr(std::string_view line) {
  return line.ends_with('\r') ? line.substr(0, line.size() - 1) : line;
}

// Feeds `text` line by line as LineReader::Next() hands the lines out.
bool ConvertSingle(std::string_view text, Converter& converter) {
  while (!text.empty()) {
    const size_t end = std::min(text.find('\n'), text.size());
    if (!converter.ReadLine(WithoutCr(text.substr(0, end)))) {
      return false;
    }
    text.remove_prefix(std::min(end + 1, text.size()));
  }
  return converter.Finish();
}

// Feeds the whole lines of `text` at once, then a last line without an LF,
// as the program does.
bool ConvertWhole(std::string_view text, Converter& converter) {
  const size_t whole = text.rfind('\n') + 1;  // 0 when there is no LF
  return converter.ReadLines(text.substr(0, whole)) &&
         (whole == text.size() || converter.ReadLine(WithoutCr(text.substr(whole)))) &&
         converter.Finish();
}

// Feeds `text` as the program does, read from a file in blocks of
// `block_size` bytes: the whole lines of each block at once, then a last line
// without an LF.
bool ConvertInBlocks(std::string_view text, size_t block_size, Converter& converter) {
  FILE* file = std::tmpfile();
  EXPECT_EQ(std::fwrite(text.data(), 1, text.size(), file), text.size());
  std::fflush(file);
  lseek(fileno(file), 0, SEEK_SET);
  LineReader reader(fileno(file), block_size);
  bool converted = true;
  std::string_view lines;
  while (converted && reader.NextLines(lines)) {
    converted = converter.ReadLines(lines);
  }
  while (converted && reader.Next(lines)) {
    converted = converter.ReadLine(lines);
  }
  std::fclose(file);
  return converted && converter.Finish();
}

// `count` note lines of mus's form from `time` on, `step` apart, on channel
// `channel`: notes on and off by turns, every spelling of a note name, deltas
// of one and two bytes.
std::string MusNoteLines(int count, int time, int step, int channel) {
  static constexpr const char* kNames[] = {"C", "C#", "D-", "Eb", "E+", "F", "G", "A", "B"};
  std::string lines;
  for (int i = 0; i < count; ++i) {
    lines += std::to_string(time + i * step + i / 7 * 200) + " On ch=" + std::to_string(channel) +
             " note=" + kNames[i % 9] + std::to_string(i % 10) +
             " vol=" + (i % 2 == 0 ? "100" : "0") + "\r\n";
  }
  return lines;
}

// `count` notes of mus's form from `time` on, `step` apart, on channel
// `channel`: each note on followed by its note off, spelt alike; the
// `back`th note's off steps back before its note on when `back` > 0.
std::string MusNotes(int count, int time, int step, int channel, int back = 0) {
  static constexpr const char* kNames[] = {"C", "C#", "D-", "E", "B#", "G-", "A"};
  std::string lines;
  for (int i = 0; i < count; ++i) {
    const std::string middle = " On ch=" + std::to_string(channel) + " note=" + kNames[i % 7] +
                               std::to_string(i % 10) + " vol=";
    const int on = time + i * step;
    const int off = i + 1 == back ? on - 1 : on + step / 2;
    lines += std::to_string(on);
    lines += middle + "90\r\n";
    lines += std::to_string(off);
    lines += middle + "0\r\n";
  }
  return lines;
}

// The same file and the same messages whether the lines come one by one or
// all at once.
TEST(ConverterTest, WholeLinesConvertAsSingleLinesDo) {
  // The first text runs over five lines, which is no missing comma.
  // NOLINTBEGIN(bugprone-suspicious-missing-comma)
  const char* texts[] = {
      "MFile 1 2 96\r\nMTrk\r\n0 On ch=1 note=C5 vol=100\r\n 10\tOff ch=1 note=60 vol=0 \r\n"
      "5 Pb ch=2 val=8192\n5 Meta TrkName \"a b\"\n20 Par ch=1 con=7 val=1\r\n"
      "30 Meta TrkEnd\nTrkEnd\n\nMTrk\n0 ProgCh ch=3 prog=5\n1 ChPr ch=3 val=2\n"
      "2 PoPr ch=3 note=1 val=2\n2 On ch=3 note=b#4 vol=9\nTrkEnd",
      "MFile 1 1 96\nMTrk\n0 On ch=1 note=C5 vol=100\r\r\n",
      "MFile 1 1 96\nMTrk\n0 On ch=1 note=C5 vol=100\r \n",
      "MFile 1 1 96\nMTrk\n0 On ch=1 note=C5 vol=1000\n",
      "MFile 1 1 96\nMTrk\n0 On ch=1 note=C5 vol=1\nTrkEnd\n0 On ch=1 note=C5 vol=1\n",
      "MFile 1 1 96\nMTrk\n0 On ch=1 note=C5 vol=1\n0 On ch=1 note=C5",
  };
  // NOLINTEND(bugprone-suspicious-missing-comma)
  const std::string header = "MFile 1 1 96\r\nMTrk\r\n";
  // Runs of mus's lines broken by a step back in time, another channel,
  // another line end, other events, a faulty line; and one long enough to
  // outgrow the track's first memory.
  const std::string runs[] = {
      header + MusNoteLines(20, 0, 30, 1) + MusNoteLines(20, 100, 30, 1) + "TrkEnd\r\n",
      header + MusNoteLines(20, 0, 30, 1) + MusNoteLines(20, 600, 30, 12) +
          MusNoteLines(20, 1200, 3, 12) + "0 Par ch=1 con=7 val=1\r\n" +
          MusNoteLines(20, 1300, 30, 1) + "TrkEnd\r\n",
      header + "0 On ch=01 note=C5 vol=1\n" + MusNoteLines(20, 0, 30, 1) +
          "600 On ch=1 note=C5 vol=1\n" + MusNoteLines(20, 600, 30, 1) + "TrkEnd\r\n",
      header + MusNoteLines(20, 0, 30, 3) + "601 On ch=3 note=C5 vol=128\r\n" +
          MusNoteLines(20, 700, 30, 3),
      header + MusNoteLines(30000, 0, 100, 16) + "TrkEnd\r\n",
      header + MusNotes(40, 0, 30, 1) + MusNotes(40, 5000, 300, 1, 17) + "TrkEnd\r\n",
      header + MusNotes(20, 0, 30, 2) + "700 On ch=2 note=C5 vol=100\r\n" +
          "710 On ch=2 note=C5 vol=00\r\n" + MusNotes(20, 800, 30, 2) + "TrkEnd\r\n",
  };
  std::vector<std::string> all(std::begin(texts), std::end(texts));
  all.insert(all.end(), std::begin(runs), std::end(runs));
  for (const std::string& text : all) {
    StringOutput single_output, whole_output;
    Converter single(single_output), whole(whole_output);
    const bool converted = ConvertSingle(text, single);
    EXPECT_EQ(converted, ConvertWhole(text, whole)) << text;
    EXPECT_EQ(whole_output.header + whole_output.tracks,
              single_output.header + single_output.tracks)
        << text;
    EXPECT_EQ(whole.error().line, single.error().line) << text;
    EXPECT_EQ(whole.error().text, single.error().text) << text;
    // Blocks that cut runs of note lines anywhere, the line reader's least.
    for (const size_t block_size : {2, 100, 8192}) {
      StringOutput block_output;
      Converter blocks(block_output);
      EXPECT_EQ(ConvertInBlocks(text, block_size, blocks), converted) << text;
      EXPECT_EQ(block_output.header + block_output.tracks,
                single_output.header + single_output.tracks)
          << text << " in blocks of " << block_size;
      EXPECT_EQ(blocks.error().line, single.error().line) << text;
      EXPECT_EQ(blocks.error().text, single.error().text) << text;
    }
  }
}

TEST(ConverterTest, WritesHeaderWithTheTracksFoundAndEachTrackInOrder) {
  StringOutput output;
  Converter converter(output);
  ASSERT_TRUE(
      Convert("\n  \t\nMFile 1 3 96\nMTrk\n0 Tempo 250000\nTrkEnd\n"
              "MTrk\n10 On ch=2 note=60 vol=9\n20 Meta TrkEnd\nTrkEnd\n",
              converter))
      << converter.error().text;
  EXPECT_EQ(output.header, std::string("MThd\0\0\0\x06\0\x01\0\x02\0\x60", 14));
  EXPECT_EQ(output.tracks, std::string("MTrk\0\0\0\x0B"
                                       "\x00\xFF\x51\x03\x03\xD0\x90"
                                       "\x00\xFF\x2F\x00"
                                       "MTrk\0\0\0\x0C"
                                       "\x0A\x91\x3C\x09"
                                       "\x0A\x81\x3C\x00"
                                       "\x00\xFF\x2F\x00",
                                       39));
  ASSERT_EQ(converter.warnings().size(), 1u);
  EXPECT_EQ(converter.warnings()[0].line, 3u);
  EXPECT_EQ(converter.warnings()[0].text,
            "warning: track count differs from the 2 tracks found: \"MFile 1 3 96\"");
  EXPECT_EQ(converter.summary().notes(), 1u);
  EXPECT_EQ(converter.summary().LengthSeconds(converter.division()), 0u);
}

TEST(ConverterTest, AnyHeaderTrackCountConvertsWithAWarningWhenItDiffers) {
  const struct {
    const char* header;
    const char* warning;
  } cases[] = {
      {"MFile 0 1 96", ""},
      {"MFile 1 00000000000000000000000000000000000001 96", ""},
      {"MFile 1 0 96", R"(warning: track count differs from the 1 track found: "MFile 1 0 96")"},
      {"MFile 1 65535 96",
       R"(warning: track count differs from the 1 track found: "MFile 1 65535 96")"},
      {"MFile 1 65536 96",
       R"(warning: track count differs from the 1 track found: "MFile 1 65536 96")"},
      {"MFile 1 4294967297 96",
       R"(warning: track count differs from the 1 track found: "MFile 1 4294967297 96")"},
      {"MFile 1 123456789012345678901234567890 96",
       "warning: track count differs from the 1 track found: "
       R"("MFile 1 123456789012345678901234567890 96")"},
      {"MFile\t1 2\t96",
       R"(warning: track count differs from the 1 track found: "MFile\t1 2\t96")"},
  };
  for (const auto& c : cases) {
    StringOutput output;
    Converter converter(output);
    ASSERT_TRUE(Convert(std::string(c.header) + "\nMTrk\nTrkEnd\n", converter))
        << converter.error().text;
    EXPECT_EQ(output.header.substr(10, 2), std::string("\0\x01", 2)) << c.header;
    if (*c.warning == '\0') {
      EXPECT_TRUE(converter.warnings().empty()) << c.header;
      continue;
    }
    ASSERT_EQ(converter.warnings().size(), 1u) << c.header;
    EXPECT_EQ(converter.warnings()[0].line, 1u);
    EXPECT_EQ(converter.warnings()[0].text, c.warning);
  }
}

// The text of `count` empty tracks.
std::string EmptyTracks(int count) {
  std::string text;
  for (int i = 0; i < count; ++i) {
    text += "MTrk\nTrkEnd\n";
  }
  return text;
}

TEST(ConverterTest, RejectsLinesOutOfPlaceNamingTheLine) {
  const struct {
    std::string text;
    size_t line;
    const char* error;
  } cases[] = {
      {"", 1, "empty file"},
      {"\n \n\t\n", 1, "empty file"},
      {"MTrk\n", 1, "expected MFile header: \"MTrk\""},
      {"\n0 On ch=1 note=1 vol=1\n", 2, "expected MFile header: \"0 On ch=1 note=1 vol=1\""},
      {"MFile 1 1 96\nMFile 1 1 96\n", 2, "repeated file header: \"MFile 1 1 96\""},
      {"MFile 1 1 96\n0 Tempo 1\n", 2, "event outside a track: \"0 Tempo 1\""},
      {"MFile 1 1 96\nMTrk\nTrkEnd\n 5 Meta TrkEnd\n", 4,
       "event outside a track: \"5 Meta TrkEnd\""},
      {"MFile 1 1 96\nTrkEnd\n", 2, "track close outside a track: \"TrkEnd\""},
      {"MFile 1 1 96\nMTrk\nmtrk\n", 3, "track start inside a track: \"mtrk\""},
      {"MFile 1 1 96\nMTrk\n1 Meta TrkEnd\n0 Tempo 1\n", 4,
       "event after Meta TrkEnd: \"0 Tempo 1\""},
      {"MFile 1 1 96\nMTrk\n1 Meta TrkEnd\n2 Meta TrkEnd\n", 4,
       "event after Meta TrkEnd: \"2 Meta TrkEnd\""},
      {"MFile 1 1 96\nMTrk\nTrkEnd\nMtrk\n0 Tempo 1\n", 4, "track never closed: \"Mtrk\""},
      {"MFile 0 1 96\nMTrk\nTrkEnd\nMTrk\n", 4, "second track in a format 0 file: \"MTrk\""},
      {"\tMFile 0 1 96 \n", 1, "format 0 file without a track: \"MFile 0 1 96\""},
      {"MFile 1 1 96\nMTrk\n0 Tempo x\n", 3, "tempo is not a number: \"x\""},
      {"MFile 1 1 96\nMTrk\nTrkEnd\nxyz\n", 4, "unknown keyword: \"xyz\""},
      {"MFile 1 1 96\nMTrk\n0 TimeSig 4/4\x1a 24 8\n", 3,
       R"(denominator is not a number: "4/4\x1a")"},
      {"MFile 1 1 96\nMTrk\n\x01\n", 3, R"(unknown keyword: "\x01")"},
      {"MFile 1 1 96\n" + EmptyTracks(65535) + "mtrk\n", 131072,
       "more than 65535 tracks: \"mtrk\""},
  };
  for (const auto& c : cases) {
    for (const auto convert : {Convert, ConvertWhole}) {
      StringOutput output;
      Converter converter(output);
      EXPECT_FALSE(convert(c.text, converter)) << c.text;
      EXPECT_EQ(converter.error().line, c.line) << c.text;
      EXPECT_EQ(converter.error().text, c.error) << c.text;
      EXPECT_EQ(output.header, "") << c.text;
    }
  }
}

TEST(ConverterTest, StopsWhenTheOutputRefusesATrack) {
  StringOutput output;
  output.refuse_tracks = true;
  Converter converter(output);
  EXPECT_FALSE(Convert("MFile 1 1 96\nMTrk\nTrkEnd\n", converter));
  EXPECT_EQ(output.header, "");
}

}  // namespace
}  // namespace t2mf

namespace t2mf {
namespace {

// Feeds `lines` without finishing; false at the first refusal.
bool ReadAll(std::string_view lines, Converter& converter) {
  while (!lines.empty()) {
    const size_t end = lines.find('\n');
    if (!converter.ReadLine(lines.substr(0, end))) return false;
    lines.remove_prefix(end + 1);
  }
  return true;
}

// A track made by a converter of its own and joined is the track read in
// place: the same file, summary, and line numbers for what comes after.
TEST(ConverterJoinTest, JoinedTrackIsTheTrackReadInPlace) {
  const std::string head = "MFile 1 3 96\nMTrk\n0 Tempo 250000\nTrkEnd\n";
  const std::string track = "MTrk\n0 On ch=2 note=C5 vol=9\n960 On ch=2 note=C5 vol=0\nTrkEnd\n";
  const std::string tail = "MTrk\n5 Bogus\n";
  StringOutput read_output;
  Converter read(read_output);
  ASSERT_TRUE(ReadAll(head + track, read));
  EXPECT_FALSE(ReadAll(tail, read));

  StringOutput track_output;
  Converter alone(track_output);
  ASSERT_TRUE(ReadAll("MFile 1 1 96\n" + track, alone));
  StringOutput joined_output;
  Converter joined(joined_output);
  ASSERT_TRUE(ReadAll(head, joined));
  ASSERT_TRUE(joined.JoinTrack(alone, track_output.tracks));
  EXPECT_FALSE(ReadAll(tail, joined));

  EXPECT_EQ(joined_output.tracks, read_output.tracks);
  EXPECT_EQ(joined.error().line, read.error().line);
  EXPECT_EQ(joined.summary().tracks(), read.summary().tracks());
  EXPECT_EQ(joined.summary().notes(), read.summary().notes());
  EXPECT_EQ(joined.summary().LengthSeconds(96), read.summary().LengthSeconds(96));
}

// Where the lines would be refused or read otherwise, nothing is joined.
TEST(ConverterJoinTest, RefusesWhereTheLinesWouldNotBeReadTheSame) {
  StringOutput track_output;
  Converter alone(track_output);
  ASSERT_TRUE(ReadAll("MFile 1 1 96\nMTrk\nTrkEnd\n", alone));
  const struct {
    const char* why;
    std::string before;
  } cases[] = {
      {"no header yet", ""},
      {"inside a track", "MFile 1 2 96\nMTrk\n"},
      {"a second track in format 0", "MFile 0 1 96\nMTrk\nTrkEnd\n"},
  };
  for (const auto& c : cases) {
    StringOutput output;
    Converter converter(output);
    ASSERT_TRUE(ReadAll(c.before, converter)) << c.why;
    const std::string tracks_before = output.tracks;
    EXPECT_FALSE(converter.JoinTrack(alone, track_output.tracks)) << c.why;
    EXPECT_EQ(output.tracks, tracks_before) << c.why;
  }
}

}  // namespace
}  // namespace t2mf
