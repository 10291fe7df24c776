/*
 * Pins exact results at values where another tie rule or precision would show. Floor and Divide
 * work in extended precision, while Store and ToWholeNumber16 narrow the result and refuse what
 * does not fit. Failing calls run inside FailureOf, which turns the raised error into its message.
 */
#include "runtime/number.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>

#include "runtime/failure_of.h"

namespace mus {
namespace {

// 0.9f lies just under 0.9 and widening keeps the shortfall: 10 * 0.9f is about 8.9999998, so its
// floor is 8, not 9.
TEST(NumberTest, NineTenthsFloorUsesTheSinglePrecisionConstant) {
  const float nine_tenths = 0.9f;
  struct Case {
    Extended ticks;
    Extended floor;
  } cases[] = {{4, 3}, {5, 4}, {10, 8}, {20, 17}, {100, 89}, {60, 53}, {120, 107}};
  for (const Case& c : cases) {
    EXPECT_EQ(Floor(c.ticks * nine_tenths), c.floor) << "d=" << static_cast<double>(c.ticks);
  }
}

TEST(NumberTest, StoreRoundsToSinglePrecisionAndRefusesTooLarge) {
  // Floats just above 2^24 are 2 apart, so both odd inputs are ties: 16777217 goes down to
  // 16777216, 16777219 up to 16777220.
  EXPECT_EQ(Store(16777217), 16777216.0f);
  EXPECT_EQ(Store(16777219), 16777220.0f);
  EXPECT_EQ(Store(static_cast<Extended>(FLT_MAX)), FLT_MAX);
  EXPECT_EQ(FailureOf([] { Store(1e39L); }), "Overflow");
  EXPECT_EQ(FailureOf([] { Store(-1e39L); }), "Overflow");
  EXPECT_EQ(Store(1e-50L), 0.0f);  // underflow is quiet
}

TEST(NumberTest, FloorGoesTowardMinusInfinity) {
  EXPECT_EQ(Floor(2.99L), 2);
  // 2^63 + 0.5 is a tie that rounds to 2^63, so nearest is 0; that is below 0.5, hence raised to 1
  // and negated.
  EXPECT_EQ(Floor(-0.5L), -1);
  EXPECT_EQ(Floor(7), 7);
  // Agrees with the library's floor around ties, whole numbers and the
  // largest magnitudes that still have a fraction.
  const Extended samples[] = {0.5L,
                              1.5L,
                              2.5L,
                              -1.5L,
                              -2.5L,
                              1 - 1e-19L,
                              -1e-19L,
                              1e-4000L,
                              4503599627370495.5L,
                              9223372036854775807.5L / 2,
                              9.2e18L,
                              1e30L,
                              -9223372036854775806.5L / 2,
                              3.99999999999999999989L,
                              -7,
                              0.0L};
  for (Extended x : samples) {
    EXPECT_EQ(Floor(x), std::floor(x)) << static_cast<double>(x);
    EXPECT_EQ(Floor(-x), std::floor(-x)) << -static_cast<double>(x);
  }
  for (Extended x = -1000; x <= 1000; x += 0.125L) ASSERT_EQ(Floor(x), std::floor(x));
  EXPECT_TRUE(std::signbit(Floor(-0.0L)));
}

TEST(NumberTest, WholeNumbersRoundTiesToEvenWithinTheirWidth) {
  EXPECT_EQ(ToWholeNumber16(2.5L), 2);
  EXPECT_EQ(ToWholeNumber16(3.5L), 4);
  EXPECT_EQ(ToWholeNumber16(-2.5L), -2);
  EXPECT_EQ(ToWholeNumber16(32767.4L), 32767);
  EXPECT_EQ(ToWholeNumber16(-32768), -32768);
  // The range is checked after rounding: 32767.4 became 32767 and fitted, but 32767.5 ties to
  // 32768.
  EXPECT_EQ(FailureOf([] { ToWholeNumber16(32767.5L); }), "Overflow");
}

TEST(NumberTest, DivisionByZeroAndZeroByZero) {
  EXPECT_EQ(Divide(4, 8), 0.5L);
  EXPECT_EQ(FailureOf([] { Divide(4, 0); }), "Division by zero");
  EXPECT_EQ(FailureOf([] { Divide(-4, 0); }), "Division by zero");
  EXPECT_EQ(FailureOf([] { Divide(0, 0); }), "Overflow");
}

TEST(NumberTest, QuotientIsHeldInExtendedPrecision) {
  // 41 x (4 / 41) falls just short of 4 with a 64-bit significand.
  EXPECT_EQ(Floor(41 * Divide(4, 41)), 3);
  // Powers of two divide exactly; the other codes share the significand of 4 / 3, which rounds up,
  // so no product falls short of a whole result: 3 * Divide(4, 3) floors to 4.
  for (int length_code : {1, 2, 3, 4, 6, 8, 12, 16, 24, 32, 48, 64}) {
    for (int unit = 1; unit <= 3000; ++unit) {
      ASSERT_EQ(Floor(unit * Divide(4, length_code)), (unit * 4) / length_code)
          << unit << " / " << length_code;
    }
  }
}

}  // namespace
}  // namespace mus
