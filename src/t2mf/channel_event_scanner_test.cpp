/*
 * Checks which lines the one-pass scanner takes, what it stores for them and where it says they
 * end. One table of accepted lines feeds three tests: the scanner on a lone line, the scanner on a
 * line inside a longer text, and the general parser, which must agree with it. A last test feeds
 * lines the scanner must refuse and checks that its outputs stay untouched.
 */
#include "t2mf/channel_event_scanner.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <string>

#include "t2mf/event_text_parser.h"

namespace t2mf {
namespace {

// Lines the scanner takes, with what they hold.
struct TakenLine {
  // Holds no line end: ScanChannelEventLine() adds its own LF, and the line-end test appends each
  // ending in turn.
  const char* line;
  uint32_t time;
  // Entries with a zero data byte pass an explicit length, since a plain literal would be cut at
  // the zero.
  std::string bytes;
};

// A note is 12 * octave + pitch class + accidentals, so B#9 is 108 + 11 + 1 = 120, or 0x78. A
// minus is a flat, not a sign: C-1 is 12 + 0 - 1 = 11. Pb splits its value into low and high seven
// bits, so 16383 gives 0x7F twice.
const TakenLine kTakenLines[] = {
    {"0 On ch=1 note=C5 vol=100", 0, "\x90\x3C\x64"},
    {"5099070 Off ch=16 note=127 vol=0", 5099070, std::string("\x8F\x7F\x00", 3)},
    {"268435455 on CH=2 NOTE=c#4 Vol=1", 268435455, "\x91\x31\x01"},
    {"  \t7\tOFF\t ch=3  note=B#9 vol=64 \t", 7, "\x82\x78\x40"},
    {"3 PoPr ch=1 note=D-5 val=5", 3, "\xA0\x3D\x05"},
    {"4 Par ch=10 con=7 val=100", 4, "\xB9\x07\x64"},
    {"5 ProgCh ch=1 prog=0", 5, std::string("\xC0\x00", 2)},
    {"6 ChPr ch=2 val=127", 6, "\xD1\x7F"},
    {"7 Pb ch=1 val=16383", 7, "\xE0\x7F\x7F"},
    {"8 On ch=000000001 note=Cb1 vol=000000127", 8, "\x90\x0B\x7F"},
    {"9 On ch=1 note=A-----0 vol=1", 9, "\x90\x04\x01"},
    {"10 On ch=1 note=gb+#-10 vol=1", 10, "\x90\x7F\x01"},
    // The form mus writes, at its edges and just past them.
    {"9999999 On ch=16 note=G10 vol=127", 9999999, "\x9F\x7F\x7F"},
    {"10000000 On ch=1 note=C5 vol=1", 10000000, "\x90\x3C\x01"},
    {"0 On ch=1 note=C-1 vol=1", 0, "\x90\x0B\x01"},
    {"0 On ch=1 note=Bb-#0 vol=1", 0, "\x90\x0A\x01"},
    {"1 On ch=1 note=C5 vol=127 ", 1, "\x90\x3C\x7F"},
    {"1 On ch=1 note=C5 vol=0000127", 1, "\x90\x3C\x7F"},
};

TEST(ChannelEventScannerTest, TakesChannelEventsWithTheirFieldsInOrder) {
  for (const TakenLine& c : kTakenLines) {
    uint32_t time = 0;
    ChannelEvent event{};
    ASSERT_TRUE(ScanChannelEventLine(c.line, time, event)) << c.line;
    EXPECT_EQ(time, c.time) << c.line;
    EXPECT_EQ(event.view(), c.bytes) << c.line;
  }
}

// In a run of lines, the scanner finds the end of each line itself, with
// more lines after it or none.
TEST(ChannelEventScannerTest, FindsTheLineEndOfEachTakenLine) {
  for (const TakenLine& c : kTakenLines) {
    // With a bare ending the last bytes are read one at a time; the extra line after the LF lets
    // the whole first line be read eight bytes at once.
    for (const char* end : {"\n", "\r\n", "\n1 On ch=1 note=1 vol=1\n"}) {
      const std::string text = std::string(c.line) + end;
      uint32_t time = 0;
      ChannelEvent event{};
      const char* next = ScanChannelEventAt(text.c_str(), text.c_str() + text.size(), time, event);
      ASSERT_NE(next, nullptr) << c.line;
      EXPECT_EQ(next - text.c_str(), static_cast<std::ptrdiff_t>(text.find('\n') + 1)) << c.line;
      EXPECT_EQ(time, c.time) << c.line;
      EXPECT_EQ(event.view(), c.bytes) << c.line;
    }
  }
  // A CR that does not end the line is the general parser's to name.
  for (const char* text : {"0 On ch=1 note=C5 vol=1\r\r\n", "0 On ch=1 note=C5 vol=1\r \n",
                           "0 On ch=1 note=C5\r\nvol=1\n", "\n0 On ch=1 note=C5 vol=1\n"}) {
    // In the last two texts an LF comes before vol= or before the time, and the scanner must not
    // look for the missing part on the next line.
    uint32_t time = 0;
    ChannelEvent event{};
    EXPECT_EQ(ScanChannelEventAt(text, text + std::strlen(text), time, event), nullptr) << text;
  }
}

// The scanner is only a faster way to the general parser's result.
TEST(ChannelEventScannerTest, GeneralParserReadsEveryTakenLineTheSame) {
  for (const TakenLine& c : kTakenLines) {
    ParsedLine parsed;
    std::string bytes, error;
    ASSERT_TRUE(ParseLine(c.line, parsed, bytes, error)) << c.line << ": " << error;
    EXPECT_EQ(parsed.kind, LineKind::kEvent) << c.line;
    EXPECT_EQ(parsed.time, c.time) << c.line;
    EXPECT_EQ(bytes, c.bytes) << c.line;
  }
}

// Some of these are valid but not in form order, or not channel events. Others sit just past a
// limit: G#10 is 120 + 7 + 1 = 128 and Cb0 is -1. Ten digits are refused even when they are all
// zeros.
TEST(ChannelEventScannerTest, LeavesEveryOtherLineToTheGeneralParser) {
  for (const char* line : {
           "",
           "MTrk",
           "MFile 1 2 96",
           "0 Meta TrkEnd",
           "0 Tempo 500000",
           "0",
           "0 On",
           "1 On vol=1 note=60 ch=2",
           "0 On ch=1 note=C5",
           "0 On ch=1 note=C5 vol=1 vol=1",
           "0 On ch=1 note=C5 vol=1 x",
           "0 On ch=1 ch=1 note=C5 vol=1",
           "0 Onx ch=1 note=C5 vol=1",
           "0 ParChPr ch=1 val=1",
           "0 On ch=1note=C5 vol=1",
           "0 On ch=0 note=C5 vol=1",
           "0 On ch=17 note=C5 vol=1",
           "0 On ch= note=C5 vol=1",
           "0 On ch=1 note=128 vol=1",
           "0 On ch=1 note=G#10 vol=1",
           "0 On ch=1 note=H5 vol=1",
           "0 On ch=1 note=C vol=1",
           "0 On ch=1 note=C5x vol=1",
           "0 On ch=1 note=Cb0 vol=1",
           "0 On ch=1 note=C5 vol=1\r\r",
           "0 On ch=1 note=C5 vol=128",
           "0 On ch=1 note=C5 vol=1\r",
           "268435456 On ch=1 note=C5 vol=1",
           "4294967296 On ch=1 note=C5 vol=1",
           "0000000000 On ch=1 note=C5 vol=1",
           "+1 On ch=1 note=C5 vol=1",
           "0 On ch=1 note=C00000000005 vol=1",
           "0 Pb ch=1 val=16384",
       }) {
    uint32_t time = 7;
    // Preset values show that a refusal stores nothing, even when the time and some fields were
    // read before the fault.
    ChannelEvent event{{'a', 'b', 'c'}, 2};
    EXPECT_FALSE(ScanChannelEventLine(line, time, event)) << '"' << line << '"';
    EXPECT_EQ(time, 7u) << line;
    EXPECT_EQ(event.view(), "ab") << line;
  }
}

}  // namespace
}  // namespace t2mf
