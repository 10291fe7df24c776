/*
 * Compares whole reports, newline included, for errors built by hand with and without a location.
 * No score is opened: the line text stored in the location is what the columns and reasons are
 * found from.
 */
#include "cli/located_report.h"

#include <gtest/gtest.h>

namespace mus {
namespace {

RunTimeError Located(std::string message, std::string detail, ScoreLocation location) {
  RunTimeError error(std::move(message), std::move(detail));
  error.set_location(std::move(location));
  return error;
}

TEST(LocatedReportTest, NamesWhatIsKnown) {
  // The error's own path wins over the "song.mid" passed in.
  EXPECT_EQ(LocatedReport(Located("Overflow", "event time 10000020 needs more than 7 digits",
                                  {"scores/tune.mus", 12, "L04O4C"}),
                          "song.mid"),
            "mus: scores/tune.mus:12:1: Overflow: event time 10000020 needs more than 7 digits: "
            "\"L04O4C\"\n");
  // In a quoted score line the byte e9 is escaped too, and the inner quote stays as it is.
  EXPECT_EQ(LocatedReport(Located("Type mismatch", "", {"t.mus", 3, "L\x01\xe9\t\"x"}), "m"),
            "mus: t.mus:3:1: Type mismatch: \"L\\x01\\xe9\\t\"x\"\n");
  // Without the line's text there is no column, though the line number is known.
  EXPECT_EQ(LocatedReport(Located("Out of string space", "d", {"t.mus", 9, std::nullopt}), "m"),
            "mus: t.mus:9: Out of string space: d\n");
  EXPECT_EQ(LocatedReport(Located("File not found", "", {"gone.mus", 0, std::nullopt}), "m"),
            "mus: gone.mus: File not found\n");
  // An error without a location falls back on the path passed in.
  EXPECT_EQ(LocatedReport(RunTimeError("Event line refused", "empty file"), "song.mid"),
            "mus: song.mid: Event line refused: empty file\n");
}

// A message that alone would mislead gets a plain reason naming the field;
// a refusal points at the columns that made the refused value.
TEST(LocatedReportTest, PointsAtTheFieldAndSaysWhy) {
  // Columns count from 1. In L04O9C the octave digit 9 is the fifth character, in MLL04O9CMN the
  // seventh. The reports that explain a field end there; the two refusals have no such reason and
  // end with the quoted line.
  struct Case {
    std::string message;
    std::string detail;
    std::string line;
    std::string report;
  } cases[] = {
      {"Division by zero", "length code 0", "L0XO4C",
       "12:2: Division by zero: length code \"0X\" in columns 2-3 is not a number"},
      {"Division by zero", "length code 0", "MLL00O4CMN$",
       "12:4: Division by zero: length code \"00\" in columns 4-5 is 0"},
      {"Division by zero", "length code 0", "P 0",
       "12:2: Division by zero: length code \" 0\" in columns 2-3 is not a number"},
      {"Division by zero", "length code 0", "l04o4c",
       "12:1: Division by zero: \"l\" starts no note line (L, M or P, in upper case), and no "
       "length code came before it"},
      {"Illegal function call", "", "MLL04O4",
       "12:1: Illegal function call: an M line needs at least 9 characters, this one has 7"},
      {"Event line refused", "note out of range 0 to 127: \"note=C15\"", "L04O9C",
       "12:5: Event line refused: note out of range 0 to 127: \"note=C15\": \"L04O9C\""},
      {"Event line refused", "note out of range 0 to 127: \"note=C15\"", "MLL04O9CMN",
       "12:7: Event line refused: note out of range 0 to 127: \"note=C15\": \"MLL04O9CMN\""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(LocatedReport(Located(c.message, c.detail, {"tune.mus", 12, c.line}), "m"),
              "mus: tune.mus:" + c.report + "\n");
  }
}

TEST(LocatedReportTest, FileNamesShowTheirControlBytesEscaped) {
  // The carriage return has a short form, \r, and the escape byte its hex form; the "[1m" after it
  // is ordinary text and stays.
  EXPECT_EQ(LocatedReport(Located("File not found", "", {"a\rb\x1b[1m.mus", 0, std::nullopt}), ""),
            "mus: a\\rb\\x1b[1m.mus: File not found\n");
  EXPECT_EQ(FileReport("out\n.mid", "cannot create: Permission denied"),
            "mus: out\\n.mid: cannot create: Permission denied\n");
}

}  // namespace
}  // namespace mus
