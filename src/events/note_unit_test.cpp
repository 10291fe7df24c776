#include "events/note_unit.h"

#include <gtest/gtest.h>

#include "events/note_events.h"
#include "runtime/failure_of.h"
#include "runtime/text_to_number.h"

namespace mus {
namespace {

TEST(NoteUnitTest, FromDivisionAndTempoMultiplier) {
  struct Case {
    float division;
    float multiplier;
    const char* text;
  } cases[] = {{240, 1, "120"},    {240, 2, "60"},  {240, 0.5f, "240"}, {240, 3, "40"},
               {240, 0.7f, "171"}, {241, 1, "120"}, {240, -1, "-120"},  {0, 1, "0"}};
  for (const Case& c : cases) {
    EXPECT_EQ(ComputeNoteUnit(c.division, c.multiplier).text, c.text) << c.multiplier;
  }
  EXPECT_EQ(FailureOf([] { ComputeNoteUnit(240, 1e-38f); }), "Overflow");
}

TEST(NoteDurationTest, Table) {
  struct Case {
    float length_code;
    float at_120, dotted_at_120, at_100, dotted_at_100;
  } cases[] = {{1, 480, 720, 400, 600}, {2, 240, 360, 200, 300}, {3, 160, 240, 133, 199},
               {4, 120, 180, 100, 150}, {6, 80, 120, 66, 99},    {8, 60, 90, 50, 75},
               {12, 40, 60, 33, 49},    {16, 30, 45, 25, 37}};
  for (const Case& c : cases) {
    EXPECT_EQ(NoteDuration(120, c.length_code, 1), c.at_120) << c.length_code;
    EXPECT_EQ(NoteDuration(120, c.length_code, 1.5f), c.dotted_at_120) << c.length_code;
    EXPECT_EQ(NoteDuration(100, c.length_code, 1), c.at_100) << c.length_code;
    EXPECT_EQ(NoteDuration(100, c.length_code, 1.5f), c.dotted_at_100) << c.length_code;
  }
  EXPECT_EQ(NoteDuration(41, 41, 1), 3);
  EXPECT_EQ(NoteDuration(120, 500, 1), 0);
  EXPECT_EQ(NoteDuration(120, -4, 1), -120);
  EXPECT_EQ(NoteDuration(Floor(TextToNumber("1.234568E+07")), 4, 1), 12345680);
}

TEST(NoteDurationTest, LengthCodeZeroIsDivisionByZero) {
  EXPECT_EQ(FailureOf([] { NoteDuration(120, 0, 1); }), "Division by zero");
}

}  // namespace
}  // namespace mus
