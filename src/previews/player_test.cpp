#include "previews/player.h"

#include <gtest/gtest.h>

namespace previews {
namespace {

TEST(PlayerTest, ClockShowsMinutesAndWholeSecondsPlayedOfTheLength) {
  EXPECT_EQ(ClockLine("playing a.mid", 0, 225.4L), "playing a.mid  0:00 / 3:45");
  EXPECT_EQ(ClockLine("x", 59.99L, 600), "x  0:59 / 10:00");
  EXPECT_EQ(ClockLine("x", 61, 600), "x  1:01 / 10:00");
  // The length as the summary line rounds it; the player may run past it.
  EXPECT_EQ(ClockLine("x", 7.7L, 7.6L), "x  0:07 / 0:08");
  EXPECT_EQ(ClockLine("x", 9, 8.4L), "x  0:08 / 0:08");
}

}  // namespace
}  // namespace previews
