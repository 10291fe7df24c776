/*
 * Checks ParsePowerOfTwo() against powers of two worked out by hand-style doubling of decimal
 * strings, so the expected values do not rest on the word arithmetic under test. DoubledPlus()
 * makes one doubling step and PowerPlus() repeats it from "1", then shifts the last digit. The
 * first test walks the exponents 0 to 255 with their neighbours, the second a table of refusals.
 */
#include "t2mf/power_of_two.h"

#include <gtest/gtest.h>

#include <string>

namespace t2mf {
namespace {

// The decimal digits of `digits` times two plus `add` (0 or 1).
std::string DoubledPlus(const std::string& digits, int add) {
  std::string result(digits.size(), '0');
  int carry = add;
  // The test comes before the decrement, so the unsigned index runs from the last digit down to 0
  // and the loop ends without using a wrapped value.
  for (size_t i = digits.size(); i-- > 0;) {
    const int value = (digits[i] - '0') * 2 + carry;
    result[i] = static_cast<char>('0' + value % 10);
    carry = value / 10;
  }
  // The carry is at most 1, since 9 * 2 + 1 = 19, so one leading "1" is enough: "64" gives the
  // digits "28" and a carry, hence "128".
  return carry != 0 ? "1" + result : result;
}

// The decimal digits of 2^k + `offset`, for an offset that leaves the last digit of 2^k in 1..8.
std::string PowerPlus(int k, int offset) {
  std::string digits = "1";
  for (int i = 0; i < k; ++i) {
    digits = DoubledPlus(digits, 0);
  }
  digits.back() = static_cast<char>(digits.back() + offset);
  return digits;
}

TEST(PowerOfTwoTest, EveryPowerUpTo2To255GivesItsExponentAndItsNeighboursDoNot) {
  for (int k = 0; k <= 255; ++k) {
    uint8_t exponent = 0;
    ASSERT_EQ(ParsePowerOfTwo(PowerPlus(k, 0), exponent), PowerOfTwoParse::kOk) << k;
    EXPECT_EQ(exponent, k);
    ASSERT_EQ(ParsePowerOfTwo("000" + PowerPlus(k, 0), exponent), PowerOfTwoParse::kOk) << k;
    EXPECT_EQ(exponent, k);
    // 1 and 2 are left out because each has a neighbour that is a power of two itself: 1 + 1 = 2
    // and 2 - 1 = 1.
    if (k >= 2) {
      const PowerOfTwoParse above =
          k < 255 ? PowerOfTwoParse::kNotAPowerOfTwo : PowerOfTwoParse::kAbove255;
      EXPECT_EQ(ParsePowerOfTwo(PowerPlus(k, 1), exponent), above) << k;
      EXPECT_EQ(ParsePowerOfTwo(PowerPlus(k, -1), exponent), PowerOfTwoParse::kNotAPowerOfTwo) << k;
    }
  }
}

TEST(PowerOfTwoTest, RefusesWhatIsNotAPowerOfTwoUpTo2To255) {
  const std::string two_to_255 = PowerPlus(255, 0);
  // 4294967295 fills one 32-bit word with ones, and 18446744073709551617 is 2^64 + 1, one bit in
  // each of two words, so bits must be counted across words. Ten times 2^250 has 77 digits yet
  // lies below 2^255. 77 nines pass the length check and are refused by their bits, while 2^256
  // has 78 digits and is refused by length.
  const struct {
    std::string text;
    PowerOfTwoParse result;
  } cases[] = {
      {"", PowerOfTwoParse::kNotANumber},
      {"x", PowerOfTwoParse::kNotANumber},
      {"-4", PowerOfTwoParse::kNotANumber},
      {"+4", PowerOfTwoParse::kNotANumber},
      {"4 ", PowerOfTwoParse::kNotANumber},
      {"1E3", PowerOfTwoParse::kNotANumber},
      {std::string(200, '9') + "x", PowerOfTwoParse::kNotANumber},
      {"0", PowerOfTwoParse::kNotAPowerOfTwo},
      {"0000", PowerOfTwoParse::kNotAPowerOfTwo},
      {"6", PowerOfTwoParse::kNotAPowerOfTwo},
      {"4294967295", PowerOfTwoParse::kNotAPowerOfTwo},
      {"18446744073709551617", PowerOfTwoParse::kNotAPowerOfTwo},
      {PowerPlus(250, 0) + "0", PowerOfTwoParse::kNotAPowerOfTwo},
      {PowerPlus(255, 1), PowerOfTwoParse::kAbove255},
      {PowerPlus(256, 0), PowerOfTwoParse::kAbove255},
      {PowerPlus(256, 1), PowerOfTwoParse::kAbove255},
      {PowerPlus(300, 0), PowerOfTwoParse::kAbove255},
      {std::string(77, '9'), PowerOfTwoParse::kAbove255},
      {std::string(100000, '7'), PowerOfTwoParse::kAbove255},
  };
  for (const auto& c : cases) {
    // No refusal may write the exponent, so the 7 must survive each case.
    uint8_t exponent = 7;
    EXPECT_EQ(ParsePowerOfTwo(c.text, exponent), c.result) << c.text.substr(0, 80);
    EXPECT_EQ(exponent, 7) << c.text.substr(0, 80);
  }
}

}  // namespace
}  // namespace t2mf
