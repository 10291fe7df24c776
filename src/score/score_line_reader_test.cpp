#include "score/score_line_reader.h"

#include <gtest/gtest.h>

#include "runtime/failure_of.h"
#include "runtime/run_time_error.h"
#include "support/scratch_directory.h"

namespace mus {
namespace {

using test_support::ScratchDirectory;

// Reads `count` lines of `bytes`, each shown with the position after it.
std::string ReadLines(const std::string& bytes, int count) {
  ScratchDirectory dir;
  dir.WriteFile("S.MUS", bytes);
  RecordFile score(dir.path() + "/S.MUS", RecordFile::Mode::kReadExisting);
  ScoreReader reader(score);
  std::string seen;
  for (int i = 0; i < count; ++i) {
    try {
      std::string line = reader.ReadScoreLine();
      seen += "[" + line + "]" + std::to_string(reader.place().read_position);
    } catch (const RunTimeError& error) {
      return seen + "!" + error.message();
    }
  }
  return seen;
}

TEST(ReadScoreLineTest, Table) {
  using namespace std::string_literals;
  struct Case {
    std::string bytes;
    int count;
    std::string seen;
  } cases[] = {
      {"AB\r\nEND\r\n", 2, "[AB]5[END]10"},
      {"A\r\n\r\nB\r\n", 3, "[A]4[]6[B]9"},
      {"A\rxB\r\n", 2, "[A]4[B]7"},        // the byte after CR is skipped
      {"A\r\r\nB\r\n", 3, "[A]4[]5[B]8"},  // CR CR LF: the line, then an empty line
      {"A\nB\n", 2, "[A]3[B]5"},           // LF alone ends a line on this host
      {"AB\x1a"
       "CD\r\n",
       2, "[END]3[END]3"},  // Ctrl-Z: END, the position stays
      {"A\r\n\x1a", 2, "[A]4[END]4"},
      {"X\x1a\r\n", 1, "[END]2"},
      {"A\0\xff\x80\r\n"s, 1, "[A\0\xff\x80]7"s},
      {"A\r", 2, "[A]4!Out of string space"},      // last byte CR: the next call runs off the end
      {"A\r\x1a", 2, "[A]4!Out of string space"},  // the CR's skip jumps over the Ctrl-Z
      {"", 1, "!Out of string space"},
      {"ABC", 1, "!Out of string space"},
      {"END\r\nL", 2, "[END]6!Out of string space"},
  };
  for (const Case& c : cases) EXPECT_EQ(ReadLines(c.bytes, c.count), c.seen) << c.bytes;
}

TEST(ReadScoreLineTest, LongestLineAndOneLonger) {
  EXPECT_EQ(ReadLines(std::string(31999, 'x') + "\r\n", 1),
            "[" + std::string(31999, 'x') + "]32002");
  EXPECT_EQ(ReadLines(std::string(32000, 'x') + "\r\n", 1), "!Out of string space");
}

TEST(ScoreReaderTest, LineNumbersGoBackWithThePlaceAndLinesReadAgain) {
  ScratchDirectory dir;
  dir.WriteFile("S.MUS", "head\r\n-x\r\nL04O4C\r\nABC");
  RecordFile score(dir.path() + "/S.MUS", RecordFile::Mode::kReadExisting);
  ScoreReader reader(score);
  EXPECT_EQ(reader.LineAgain(), std::nullopt);  // no line read yet
  reader.ReadScoreLine();
  reader.ReadScoreLine();
  ScoreReader::Place before_note = reader.place();
  EXPECT_EQ(reader.ReadScoreLine(), "L04O4C");
  EXPECT_EQ(reader.line_number(), 3);
  reader.ReturnTo(before_note);
  EXPECT_EQ(reader.line_number(), 2);
  EXPECT_EQ(reader.LineAgain(), "-x");
  EXPECT_EQ(reader.ReadScoreLine(), "L04O4C");
  EXPECT_EQ(reader.LineAgain(), "L04O4C");
  EXPECT_EQ(reader.place().read_position, 19);
  EXPECT_EQ(FailureOf([&] { reader.ReadScoreLine(); }), "Out of string space");
  EXPECT_EQ(reader.line_number(), 4);           // the line that ran off the end
  EXPECT_EQ(reader.LineAgain(), std::nullopt);  // cannot be read whole
}

}  // namespace
}  // namespace mus
