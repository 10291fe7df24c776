/*
 * Checks NoteDurations both when a duration is first worked out and when it is looked up again.
 * Exact tables and odd length codes pin the rounding, a sweep compares a reused object with fresh
 * ones, and the failure tests repeat their calls to show that a failing pair is never kept as a
 * result.
 */
#include "events/note_duration.h"

#include <gtest/gtest.h>

#include "runtime/failure_of.h"

namespace mus {
namespace {

TEST(NoteDurationsTest, Table) {
  struct Case {
    float length_code;
    float at_120, dotted_at_120, at_100, dotted_at_100;
  } cases[] = {{1, 480, 720, 400, 600}, {2, 240, 360, 200, 300}, {3, 160, 240, 133, 199},
               {4, 120, 180, 100, 150}, {6, 80, 120, 66, 99},    {8, 60, 90, 50, 75},
               {12, 40, 60, 33, 49},    {16, 30, 45, 25, 37}};
  // One track's durations in the order of the table: each is worked out,
  // then looked up.
  NoteDurations at_120("120");
  NoteDurations at_100("100");
  for (const Case& c : cases) {
    EXPECT_EQ(at_120.Duration(c.length_code, 1), c.at_120) << c.length_code;
    EXPECT_EQ(at_120.Duration(c.length_code, 1.5f), c.dotted_at_120) << c.length_code;
    EXPECT_EQ(at_100.Duration(c.length_code, 1.5f), c.dotted_at_100) << c.length_code;
    EXPECT_EQ(at_100.Duration(c.length_code, 1), c.at_100) << c.length_code;
  }
  // By now this comes from the table, after other codes have been used.
  EXPECT_EQ(at_120.Duration(4, 1), 120);  // back to an earlier code
}

TEST(NoteDurationsTest, UnitFromItsTextAndOddCodes) {
  EXPECT_EQ(NoteDurations("41").Duration(41, 1), 3);  // the extended quotient, not exact 4
  // 120 x 4 / 500 is 0.96, which floors to 0 ticks; neither this code nor -4 has a slot in the
  // table.
  EXPECT_EQ(NoteDurations("120").Duration(500, 1), 0);
  EXPECT_EQ(NoteDurations("120").Duration(-4, 1), -120);
  EXPECT_EQ(NoteDurations("1.234568E+07").Duration(4, 1), 12345680);
  EXPECT_EQ(NoteDurations("120.9").Duration(4, 1), 120);  // the unit's value is floored
}

TEST(NoteDurationsTest, LookedUpDurationsAreTheWorkedOutOnes) {
  for (const char* unit : {"120", "41", "7", "1.234568E+07", "333"}) {
    NoteDurations durations(unit);
    for (int round = 0; round < 2; ++round) {
      // Half steps from -3 to 120 mix kept whole codes with negative, fractional and three-digit
      // ones that are worked out on each call. Code 0 is left out because it throws.
      for (float code = -3; code <= 120; code += 0.5f) {
        if (code == 0) continue;
        for (float dot_factor : {1.0f, 1.5f}) {
          // Whole codes from 1 to 99 come as plain codes on every other
          // round, so the two ways of finding a duration share the table.
          const int whole = static_cast<int>(code);
          const bool plain =
              round == 1 && whole >= 1 && whole <= 99 && static_cast<float>(whole) == code;
          // Round 0 passes -1 throughout and fills the table; round 1 must find the same slots by
          // plain code, such as slot 9 for a dotted 4.
          const float duration = durations.Duration(code, dot_factor, plain ? whole : -1);
          EXPECT_EQ(duration, NoteDurations(unit).Duration(code, dot_factor))
              << unit << " " << code << " " << dot_factor;
          // The offset belongs to the latest Duration call on this object; the fresh object above
          // does not disturb it.
          EXPECT_EQ(durations.LastNoteOffOffset(), Floor(static_cast<Extended>(duration) * 0.9f))
              << unit << " " << code << " " << dot_factor;
        }
      }
    }
  }
}

TEST(NoteDurationsTest, OverflowFailsEveryTime) {
  NoteDurations durations("1E+38");
  // 1E+38 x 4 / 8 still fits a float, but code 1 gives 4E+38, beyond the largest float of about
  // 3.4E+38. Storing it throws before the slot is filled, so the second pass fails too.
  EXPECT_EQ(durations.Duration(8, 1), 5e37f);
  for (int i = 0; i < 2; ++i) {
    EXPECT_EQ(FailureOf([&] { durations.Duration(1, 1); }), "Overflow");
    EXPECT_EQ(FailureOf([&] { durations.Duration(1, 1.5f); }), "Overflow");
  }
}

TEST(NoteDurationsTest, LengthCodeZeroFailsEveryTime) {
  NoteDurations durations("120");
  EXPECT_EQ(FailureOf([&] { durations.Duration(0, 1); }), "Division by zero");
  // A valid code between the failures shows that a throw leaves the object usable and that a kept
  // duration does not hide the next failure.
  EXPECT_EQ(durations.Duration(8, 1), 60);
  EXPECT_EQ(FailureOf([&] { durations.Duration(0, 1); }), "Division by zero");
  EXPECT_EQ(FailureOf([&] { durations.Duration(0, 1.5f); }), "Division by zero");
  EXPECT_EQ(durations.Duration(8, 1.5f), 90);
}

}  // namespace
}  // namespace mus
