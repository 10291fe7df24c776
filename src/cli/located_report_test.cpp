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
  EXPECT_EQ(LocatedReport(Located("Overflow", "event time 10000020 needs more than 7 digits",
                                  {"scores/tune.mus", 12, "L04O4C"}),
                          "song.mid"),
            "mus: scores/tune.mus:12: Overflow: event time 10000020 needs more than 7 digits: "
            "\"L04O4C\"\n");
  EXPECT_EQ(LocatedReport(Located("Division by zero", "", {"t.mus", 3, "L\x01\xe9\t\"x"}), "m"),
            "mus: t.mus:3: Division by zero: \"L\\x01\\xe9\\t\"x\"\n");
  EXPECT_EQ(LocatedReport(Located("Out of string space", "d", {"t.mus", 9, std::nullopt}), "m"),
            "mus: t.mus:9: Out of string space: d\n");
  EXPECT_EQ(LocatedReport(Located("File not found", "", {"gone.mus", 0, std::nullopt}), "m"),
            "mus: gone.mus: File not found\n");
  EXPECT_EQ(LocatedReport(RunTimeError("Event line refused", "empty file"), "song.mid"),
            "mus: song.mid: Event line refused: empty file\n");
}

}  // namespace
}  // namespace mus
