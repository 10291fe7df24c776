/*
 * Compares number texts with literal strings, both as NumberText returns them and as
 * WriteNumberText puts them in a caller's buffer. Plain whole numbers take a separate digit writer
 * there, while other values go back through NumberText. Both routes must therefore agree.
 */
#include "runtime/number_text.h"

#include <gtest/gtest.h>

namespace mus {
namespace {

// The form turns on the last kept digit: 1e-7 is 1 x 10^-7 and stays fixed, 1.5e-7 is 15 x 10^-8
// and takes an exponent. 1e-08f is stored as 9.9999999...E-09, so its seven nines carry to 1E-08.
TEST(NumberTextTest, Table) {
  struct Case {
    float value;
    const char* text;
  } cases[] = {
      {0.0f, "0"},
      {-0.0f, "0"},
      {7, "7"},
      {-12, "-12"},
      {9999999, "9999999"},
      {-9999999, "-9999999"},
      {10000000, "1E+07"},
      {12345678, "1.234568E+07"},
      {16777216, "1.677722E+07"},
      {0.5f, ".5"},
      {-0.25f, "-.25"},
      {1.5f, "1.5"},
      {0.1f, ".1"},
      {1.0f / 3.0f, ".3333333"},
      {123456.7f, "123456.7"},
      {1234567.5f, "1234568"},
      {0.000123f, ".000123"},
      {0.0000001f, ".0000001"},
      {0.00000015f, "1.5E-07"},
      {1e-08f, "1E-08"},
      {8.99999976158142f, "9"},
      {9999999.5f, "1E+07"},  // a carry out of the first digit
      {100, "100"},
      {1e20f, "1E+20"},
      {3.4028235e38f, "3.402823E+38"},
      {1.4e-45f, "1.401298E-45"},
      {0.75f, ".75"},
      {2.5e-7f, "2.5E-07"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(NumberText(c.value), c.text) << c.text;
    // Written in place, into no more room than the longest text needs.
    char written[kLongestNumberText];
    // The buffer gets no terminating zero; the returned end alone bounds the text.
    EXPECT_EQ(std::string(written, WriteNumberText(written, c.value)), c.text) << c.text;
  }
}

TEST(NumberTextTest, ShownNumberHasSignPositionAndTrailingBlank) {
  EXPECT_EQ(ShownNumber(1), " 1 ");
  EXPECT_EQ(ShownNumber(-3), "-3 ");
  EXPECT_EQ(ShownNumber(100), " 100 ");
  EXPECT_EQ(ShownNumber(0), " 0 ");
}

TEST(NumberTextTest, EveryWholeNumberBelowTenMillionIsPlainDigits) {
  // 997 shares no factor with 10,000, so the last four digits run through every value, leading
  // zeros included.
  for (int v = -9999999; v <= 9999999; v += 997) {
    ASSERT_EQ(NumberText(static_cast<float>(v)), std::to_string(v));
  }
  for (int v : {-9999999, -1000000, -10,    -1,      0,       1,       9,      10,    99,
                100,      101,      999,    1000,    1001,    9999,    10000,  10001, 99999,
                100000,   100001,   999999, 1000000, 1000001, 9999998, 9999999}) {
    EXPECT_EQ(NumberText(static_cast<float>(v)), std::to_string(v));
    char written[kLongestNumberText];
    EXPECT_EQ(std::string(written, WriteNumberText(written, static_cast<float>(v))),
              std::to_string(v));
  }
}

}  // namespace
}  // namespace mus
