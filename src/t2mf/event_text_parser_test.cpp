/*
 * Checks ParseLine() through tables of whole lines, so that each row states one rule of the format
 * as an input and its exact outcome. Accepted event lines are compared by kind, time and bytes,
 * header and track lines by what is stored in ParsedLine, and rejected lines by the full error
 * message. The table loops give every row a new ParsedLine and new strings, so nothing carries
 * over between rows, while the test of structure lines passes one set through all its calls.
 */
#include "t2mf/event_text_parser.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace t2mf {
namespace {

// Bytes as space-separated upper-case hex pairs, to keep expectations short.
std::string Hex(std::string_view bytes) {
  std::string text;
  for (char c : bytes) {
    char pair[4];
    // Without the cast a byte such as F9 could be a negative char, whose sign-extended value
    // prints as FFFFFFF9 and would be cut to FFF by the buffer.
    std::snprintf(pair, sizeof(pair), "%02X", static_cast<unsigned char>(c));
    // The blank goes only between pairs, so no bytes at all give an empty string.
    text += (text.empty() ? "" : " ") + std::string(pair);
  }
  return text;
}

// Channels are written from 1 but stored from 0 in the low half of the status byte, so ch=16 turns
// On into 9F. Note names count twelve notes an octave from C0 = 0: C5 is 60, a5 is 69 (45 in hex),
// B#9 is 119 + 1 = 120 (78), and D-5, a flat, is 62 - 1 = 61 (3D). The fields of a channel event
// may come in any order, and leading zeros change nothing, even in an octave.
TEST(EventTextParserTest, TurnsEventLinesIntoMidiBytes) {
  const struct {
    // Tabs separate fields as blanks do, and blanks after a closing quote are ignored, but a tab
    // between the quotes is text and comes out as 09.
    const char* line;
    uint32_t time;
    // Pitch bend puts its low seven bits first: 8192 is 64 * 128 + 0, hence 00 40. Tempo fills
    // three bytes, high byte first, so 999999 is 0F 42 3F. TimeSig stores the denominator as a
    // power of two: 8 gives 03, and 2^255 gives FF, the last that fits a byte. A negative key is
    // in two's complement, -7 as F9. The last quote on the line closes a text, so quotes inside it
    // count towards its length.
    const char* bytes;
  } cases[] = {
      {"0 On ch=1 note=C5 vol=100", 0, "90 3C 64"},
      {"53 On ch=1 note=C5 vol=0", 53, "90 3C 00"},
      {"7 on CH=16 Note=a5 VOL=127", 7, "9F 45 7F"},
      {"1 On vol=1 note=60 ch=2", 1, "91 3C 01"},
      {"1 On ch=0000000002 note=C00000000005 vol=1", 1, "91 3C 01"},
      {"0000000001 On ch=2 note=60 vol=01", 1, "91 3C 01"},
      {"2\tOff\tch=3\tnote=B#9\tvol=64", 2, "82 78 40"},
      {"3 PoPr ch=1 note=D-5 val=5", 3, "A0 3D 05"},
      {"4 Par ch=10 con=7 val=100", 4, "B9 07 64"},
      {"5 ProgCh ch=1 prog=0", 5, "C0 00"},
      {"6 ChPr ch=2 val=127", 6, "D1 7F"},
      {"7 Pb ch=1 val=8192", 7, "E0 00 40"},
      {"7 Pb ch=1 val=16383", 7, "E0 7F 7F"},
      {"268435455 Pb ch=1 val=0", 268435455, "E0 00 00"},
      {"0 Tempo 999999", 0, "FF 51 03 0F 42 3F"},
      {"0 Tempo 16777215", 0, "FF 51 03 FF FF FF"},
      {"0 TimeSig 4/4 24 8", 0, "FF 58 04 04 02 18 08"},
      {"0 TimeSig 6/8 36 8", 0, "FF 58 04 06 03 24 08"},
      {"0 TimeSig 255/1 255 0", 0, "FF 58 04 FF 00 FF 00"},
      {"0 TimeSig 4/2147483648 24 8", 0, "FF 58 04 04 1F 18 08"},
      {"0 TimeSig 4/4294967296 24 8", 0, "FF 58 04 04 20 18 08"},
      {"0 TimeSig 4/00000000000000000000000000000008 24 8", 0, "FF 58 04 04 03 18 08"},
      {"0 TimeSig 4/57896044618658097711785492504343953926634992332820282019728792003956564819968 "
       "24 8",
       0, "FF 58 04 04 FF 18 08"},
      {"0 KeySig 0 major", 0, "FF 59 02 00 00"},
      {"0 KeySig -7 MINOR", 0, "FF 59 02 F9 01"},
      {"0 KeySig 7 minor", 0, "FF 59 02 07 01"},
      {"0 Meta 0x21 00", 0, "FF 21 01 00"},
      {"0 Meta 127 0x01 ff", 0, "FF 7F 02 01 FF"},
      {"0 Meta 0x7f", 0, "FF 7F 00"},
      {"0 Meta TrkName \"VOICE1: SONG\"", 0, "FF 03 0C 56 4F 49 43 45 31 3A 20 53 4F 4E 47"},
      {"0 Meta Text \"a\"", 0, "FF 01 01 61"},
      {"0 Meta Copyright \"\"", 0, "FF 02 00"},
      {"0 Meta InstrName \"a \"b\" \"", 0, "FF 04 06 61 20 22 62 22 20"},
      {"0 Meta lyric \"\t\"", 0, "FF 05 01 09"},
      {"0 Meta Marker \"m\"", 0, "FF 06 01 6D"},
      {"0 Meta Cue \"c\"  ", 0, "FF 07 01 63"},
  };
  for (const auto& c : cases) {
    ParsedLine parsed;
    // A byte already in the string shows that ParseLine() appends: replacing the contents would
    // lose the AA expected below.
    std::string bytes = "\xAA";
    std::string error;
    // Stops the whole test at the first refused line, since the values checked next mean nothing
    // after a failure.
    ASSERT_TRUE(ParseLine(c.line, parsed, bytes, error)) << c.line << ": " << error;
    EXPECT_EQ(parsed.kind, LineKind::kEvent) << c.line;
    // A new ParsedLine already has time 0, so only the rows with another time prove that it was
    // stored.
    EXPECT_EQ(parsed.time, c.time) << c.line;
    EXPECT_EQ(Hex(bytes), "AA " + std::string(c.bytes)) << c.line;
  }
}

// Counts stop at the top of 32 bits: 4294967296, one more than fits, gives UINT32_MAX, where
// wrapping round would give 0 and look like a file without tracks. Leading zeros do not use up the
// range, however many there are.
TEST(EventTextParserTest, ReadsHeaderTrackCountsOfAnySize) {
  const struct {
    const char* line;
    // The header starts out with 0 here, so the first row shows only that a count of 0 is
    // accepted.
    uint32_t tracks;
  } cases[] = {
      {"MFile 1 0 96", 0},
      {"MFile 1 65535 96", 65535},
      {"MFile 1 65536 96", 65536},
      {"MFile 1 000000000000000000000000000001 96", 1},
      {"MFile 1 4294967296 96", UINT32_MAX},
      {"MFile 1 99999999999999999999999999999999999999999 96", UINT32_MAX},
  };
  for (const auto& c : cases) {
    ParsedLine parsed;
    std::string bytes, error;
    ASSERT_TRUE(ParseLine(c.line, parsed, bytes, error)) << c.line << ": " << error;
    EXPECT_EQ(parsed.header.tracks, c.tracks) << c.line;
  }
}

TEST(EventTextParserTest, ReadsStructureLines) {
  // Shared by the four calls below. Each later call expects a kind other than the one left by the
  // call before it, so a kind that was not written would show.
  ParsedLine parsed;
  std::string bytes, error;
  ASSERT_TRUE(ParseLine("mfile 2 3 32767", parsed, bytes, error)) << error;
  EXPECT_EQ(parsed.kind, LineKind::kHeader);
  EXPECT_EQ(parsed.header.format, 2);
  EXPECT_EQ(parsed.header.tracks, 3);
  // 32767 is the top of the accepted range; the table of bad lines has 32768 refused.
  EXPECT_EQ(parsed.header.division, 32767);
  ASSERT_TRUE(ParseLine("Mtrk", parsed, bytes, error));
  EXPECT_EQ(parsed.kind, LineKind::kTrackStart);
  ASSERT_TRUE(ParseLine("TRKEND", parsed, bytes, error));
  EXPECT_EQ(parsed.kind, LineKind::kTrackClose);
  ASSERT_TRUE(ParseLine("180 Meta trkend", parsed, bytes, error));
  EXPECT_EQ(parsed.kind, LineKind::kTrackEndMeta);
  EXPECT_EQ(parsed.time, 180u);
  // Checked once, after all four calls: none of these kinds may append, and anything that one of
  // them had added would still be here.
  EXPECT_EQ(bytes, "");
}

// Signs are judged by field. For a time or track count a sign before plain digits has its own
// message, even in -0, while -1E3 is simply not a number. In channel event fields a minus before
// digits is out of range, even in con=-0, and a plus makes the field no number. Many rows sit one
// step outside a limit: ch=0 and ch=17, G#10 as 10 * 12 + 8 = 128, or time 268435456.
TEST(EventTextParserTest, RejectsBadLinesQuotingTheField) {
  const struct {
    // A std::string, not a char pointer, because one row has a zero byte in its middle; the
    // explicit length of 6 keeps the x that follows it.
    std::string line;
    // A bad field is quoted with its key, as in ch=17. Control bytes and bytes above ASCII appear
    // as escapes and a backslash is doubled, but a double quote stays as it is. The order of
    // checks shows as well: 2^255 + 1 is no power of two, yet it is reported as above 2^255.
    const char* error;
  } cases[] = {
      {"Foo", "unknown keyword: \"Foo\""},
      {"0 Foo ch=1", "unknown keyword: \"Foo\""},
      {"0 Meta Title \"x\"", "unknown keyword: \"Title\""},
      {"MFile 1 2", "missing division: \"MFile 1 2\""},
      {"MFile 3 1 96", "format out of range 0 to 2: \"3\""},
      {"MFile -1 1 96", "format out of range 0 to 2: \"-1\""},
      {"MFile 1 -1 96", "track count has a sign: \"-1\""},
      {"MFile 1 +1 96", "track count has a sign: \"+1\""},
      {"MFile 1 -99999999999999999999 96", "track count has a sign: \"-99999999999999999999\""},
      {"MFile 1 1x 96", "track count is not a number: \"1x\""},
      {"MFile 1 - 96", "track count is not a number: \"-\""},
      {"MFile 1 1 -96", "division out of range 1 to 32767: \"-96\""},
      {"MFile 1 1 0", "division out of range 1 to 32767: \"0\""},
      {"MFile 1 1 32768", "division out of range 1 to 32767: \"32768\""},
      {"MFile 1 1 96 x", "unexpected field: \"x\""},
      {"MTrk 1", "unexpected field: \"1\""},
      {"0", "missing event: \"0\""},
      {"1E+07 On ch=1 note=C5 vol=1", "time is not a number: \"1E+07\""},
      {"-1 On ch=1 note=C5 vol=1", "time has a sign: \"-1\""},
      {"-5 Meta TrkEnd", "time has a sign: \"-5\""},
      {"+1 On ch=1 note=C5 vol=1", "time has a sign: \"+1\""},
      {"-0 Tempo 1", "time has a sign: \"-0\""},
      {"- Tempo 1", "time is not a number: \"-\""},
      {"-1E3 Tempo 1", "time is not a number: \"-1E3\""},
      {"--1 Tempo 1", "time is not a number: \"--1\""},
      {"1.5 On ch=1 note=C5 vol=1", "time is not a number: \"1.5\""},
      {"268435456 On ch=1 note=C5 vol=1", "time out of range 0 to 268435455: \"268435456\""},
      {"0 On ch=1 vol=100", "missing field note=: \"0 On ch=1 vol=100\""},
      {"0 On ch=1 ch=2 note=C5 vol=1", "repeated field: \"ch=2\""},
      {"0 On ch=1 note=C5 vol=1 val=3", "unknown field: \"val=3\""},
      {"0 On ch=1 note=C5 vol", "unknown field: \"vol\""},
      {"0 On ch=17 note=C5 vol=1", "channel out of range 1 to 16: \"ch=17\""},
      {"0 On ch=0 note=C5 vol=1", "channel out of range 1 to 16: \"ch=0\""},
      {"0 On ch= note=C5 vol=1", "channel is not a number: \"ch=\""},
      {"0 On ch=x note=C5 vol=1", "channel is not a number: \"ch=x\""},
      {"0 On ch=1 note=C5 vol=200", "velocity out of range 0 to 127: \"vol=200\""},
      {"0 On ch=1 note=X5 vol=1", "note is not a number or note name: \"note=X5\""},
      {"0 On ch=1 note=H5 vol=1", "note is not a number or note name: \"note=H5\""},
      {"0 On ch=1 note=G#10 vol=1", "note out of range 0 to 127: \"note=G#10\""},
      {"0 On ch=1 note=128 vol=1", "note out of range 0 to 127: \"note=128\""},
      {"0 Par ch=1 con=128 val=0", "controller out of range 0 to 127: \"con=128\""},
      {"0 ProgCh ch=1 prog=-1", "program out of range 0 to 127: \"prog=-1\""},
      {"0 ProgCh ch=1 prog=+1", "program is not a number: \"prog=+1\""},
      {"0 On ch=1 note=C5 vol=-5", "velocity out of range 0 to 127: \"vol=-5\""},
      {"0 On ch=-1 note=C5 vol=1", "channel out of range 1 to 16: \"ch=-1\""},
      {"0 On ch=1 note=-5 vol=1", "note out of range 0 to 127: \"note=-5\""},
      {"0 On ch=1 note=+5 vol=1", "note is not a number or note name: \"note=+5\""},
      {"0 Par ch=1 con=-0 val=0", "controller out of range 0 to 127: \"con=-0\""},
      {"0 Pb ch=1 val=-1", "pitch bend out of range 0 to 16383: \"val=-1\""},
      {"0 ChPr ch=1 val=-", "value is not a number: \"val=-\""},
      {"0 ChPr ch=1", "missing field val=: \"0 ChPr ch=1\""},
      {"0 Pb ch=1 val=16384", "pitch bend out of range 0 to 16383: \"val=16384\""},
      {"0 Tempo", "missing tempo: \"0 Tempo\""},
      {"0 Tempo 0", "tempo out of range 1 to 16777215: \"0\""},
      {"0 Tempo 16777216", "tempo out of range 1 to 16777215: \"16777216\""},
      {"0 Tempo -500000", "tempo out of range 1 to 16777215: \"-500000\""},
      {"0 Tempo 500000 1", "unexpected field: \"1\""},
      {"0 TimeSig 4 24 8", "time signature is not n/d: \"4\""},
      {"0 TimeSig 256/4 24 8", "numerator out of range 0 to 255: \"256/4\""},
      {"0 TimeSig 4/3 24 8", "denominator is not a power of two: \"4/3\""},
      {"0 TimeSig 4/0 24 8", "denominator is not a power of two: \"4/0\""},
      {"0 TimeSig 4/6 24 8", "denominator is not a power of two: \"4/6\""},
      {"0 TimeSig 4/-4 24 8", "denominator is not a power of two: \"4/-4\""},
      {"0 TimeSig 4/4294967295 24 8", "denominator is not a power of two: \"4/4294967295\""},
      {"0 TimeSig 4/57896044618658097711785492504343953926634992332820282019728792003956564819969 "
       "24 8",
       "denominator above 2^255: "
       "\"4/57896044618658097711785492504343953926634992332820282019728792003956564819969\""},
      {"0 TimeSig "
       "4/"
       "1000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000"
       "000000000 24 8",
       "denominator above 2^255: "
       "\"4/"
       "1000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000"
       "000000000\""},
      {"0 TimeSig 4/+4 24 8", "denominator is not a number: \"4/+4\""},
      {"0 TimeSig -4/4 24 8", "numerator out of range 0 to 255: \"-4/4\""},
      {"0 TimeSig 4/4 -24 8", "clocks per click out of range 0 to 255: \"-24\""},
      {"0 TimeSig 4/ 24 8", "denominator is not a number: \"4/\""},
      {"0 TimeSig 4/4 24", "missing 32nds per quarter: \"0 TimeSig 4/4 24\""},
      {"0 TimeSig 4/4 256 8", "clocks per click out of range 0 to 255: \"256\""},
      {"0 KeySig 8 major", "key out of range -7 to 7: \"8\""},
      {"0 KeySig -8 major", "key out of range -7 to 7: \"-8\""},
      {"0 KeySig +1 major", "key is not a number: \"+1\""},
      {"0 KeySig 1", "missing mode: \"0 KeySig 1\""},
      {"0 KeySig 1 dorian", "mode is not major or minor: \"dorian\""},
      {"0 Meta", "missing meta type: \"0 Meta\""},
      {"0 Meta TrkEnd 5", "unexpected field: \"5\""},
      {"0 Meta 0x80 00", "meta type out of range 0 to 127: \"0x80\""},
      {"0 Meta 128", "meta type out of range 0 to 127: \"128\""},
      {"0 Meta -1 00", "meta type out of range 0 to 127: \"-1\""},
      {"0 Meta +1 00", "unknown keyword: \"+1\""},
      {"0 Meta 0xZZ", "meta type is not a number: \"0xZZ\""},
      {"0 Meta 0x51 07", "meta type needs 3 data bytes: \"0x51\""},
      {"0 Meta 0x21", "meta type needs 1 data byte: \"0x21\""},
      {"0 Meta 0 01", "meta type needs 0 or 2 data bytes: \"0\""},
      {"0 Meta 0x58 04 02 18", "meta type needs 4 data bytes: \"0x58\""},
      {"0 Meta 0x2F", "end of track must be written as Meta TrkEnd: \"0x2F\""},
      {"0 Meta 0x21 0", "data byte is not two hex digits: \"0\""},
      {"0 Meta 0x21 000", "data byte is not two hex digits: \"000\""},
      {"0 Meta 0x21 0xG0", "data byte is not two hex digits: \"0xG0\""},
      {"0 Meta TrkName", "missing text: \"0 Meta TrkName\""},
      {"0 Meta TrkName abc", "text is not in double quotes: \"abc\""},
      {"0 Meta TrkName \"abc", "missing closing quote: \"\"abc\""},
      {"0 Meta TrkName \"abc\" x", "unexpected field: \"x\""},
      // Quoted fields stay one readable line, whatever bytes they hold.
      {"\xef\xbb\xbfMFile 1 1 96", R"(unknown keyword: "\xef\xbb\xbfMFile")"},
      {"TrkEnd\x1a", R"(unknown keyword: "TrkEnd\x1a")"},
      {std::string("MTrk\0x", 6), R"(unknown keyword: "MTrk\x00x")"},
      {"0 On ch=1 note=C5 vol=1\r", R"(velocity is not a number: "vol=1\r")"},
      {"0 Text\x7f\xc3\xa9", R"(unknown keyword: "Text\x7f\xc3\xa9")"},
      {"0\tChPr\tch=1", R"(missing field val=: "0\tChPr\tch=1")"},
      {"C:\\MELDAK\\X.TXT", R"(unknown keyword: "C:\\MELDAK\\X.TXT")"},
  };
  for (const auto& c : cases) {
    ParsedLine parsed;
    // Stands for events appended by earlier lines, which a bad line must not disturb.
    std::string bytes = "keep";
    std::string error;
    // Does not stop the test on a mismatch, so one run reports every row that differs.
    EXPECT_FALSE(ParseLine(c.line, parsed, bytes, error)) << c.line;
    EXPECT_EQ(error, c.error) << c.line;
    EXPECT_EQ(bytes, "keep") << c.line;
  }
}

}  // namespace
}  // namespace t2mf
