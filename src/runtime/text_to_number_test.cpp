/*
 * Checks the value read from the front of a text, the length taken and the failures raised.
 * TextToNumber is ReadNumber without the length, so the value tables exercise the same scan. Texts
 * of up to 18 plain digits take a shortcut; the others go through the radix or decimal scan and
 * then the type mark check.
 */
#include "runtime/text_to_number.h"

#include <gtest/gtest.h>

#include "runtime/failure_of.h"

namespace mus {
namespace {

std::string FailureOf(std::string_view text) {
  // The qualifier is needed: this overload hides the helper of the same name that takes an action.
  return mus::FailureOf([text] { TextToNumber(text); });
}

TEST(TextToNumberTest, Table) {
  struct Case {
    const char* text;
    double value;
  } cases[] = {
      {"12AB", 12},
      {"1 2", 12},
      {"- 5", -5},
      {"-.5", -0.5},
      {"1E2", 100},
      {"1e2", 100},
      {"1D2", 100},
      {"2E", 2},
      {"1.2.3", 1.2},
      {"&HFFFF", -1},
      {"&H7FFF", 32767},
      {"&H10000", 65536},
      {"&17", 15},
      {"", 0},
      {"abc", 0},
      {".", 0},
      {"-", 0},
      {"E5", 0},
      {"5%", 5},
      {"&h10", 16},
      {"&O17", 15},
      {"&o777", 511},
      {"&8", 0},
      {"&HFF ", 255},
      {"&H 1", 0},
      {"\t\n 42", 42},
      {"1\t2\r3\n4", 1234},
      {"+7", 7},
      {"1E-2", 0.01},
      {"1E+2", 100},
      {"2.5", 2.5},
      {"1 0", 10},
      {"04", 4},
      {"8O", 8},
      {"5#", 5},
      {"5!x", 5},
      {"-32768%", -32768},
      {"2147483647&", 2147483647},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(TextToNumber(c.text), c.value) << '"' << c.text << '"';
  }
}

TEST(TextToNumberTest, OnlyEighteenSignificantDigitsCount) {
  // The 19th digit is dropped but still raises the power: 123456789012345678 x 10^1.
  EXPECT_EQ(TextToNumber("1234567890123456789"), 1234567890123456780.0);
  EXPECT_EQ(TextToNumber("1234567890123456789012"), 1234567890123456780000.0);
  // Zeros ahead of the first significant digit lower the power without using up any of the 18
  // places.
  EXPECT_EQ(TextToNumber(".0000001234567890123456789"), 1.23456789012345678e-7);
  EXPECT_EQ(TextToNumber("0000000000000000000000000012"), 12);
}

TEST(TextToNumberTest, LooksAtTheFirst255CharactersOnly) {
  // The 255th character is the "1"; the "2" is cut off.
  EXPECT_EQ(TextToNumber(std::string(254, ' ') + "12"), 1);
  EXPECT_EQ(TextToNumber(std::string(255, ' ') + "12"), 0);
}

TEST(TextToNumberTest, Failures) {
  EXPECT_EQ(FailureOf("1.5%"), "Type mismatch");
  // 100 would fit, but an exponent means the number is not written with digits only.
  EXPECT_EQ(FailureOf("1E2%"), "Type mismatch");
  EXPECT_EQ(FailureOf("32768%"), "Type mismatch");
  EXPECT_EQ(FailureOf("2147483648&"), "Type mismatch");
  EXPECT_EQ(FailureOf("&H10000%"), "Type mismatch");
  EXPECT_EQ(FailureOf("1E400"), "Overflow");
  EXPECT_EQ(FailureOf("-1E400"), "Overflow");
  // This rounds to DBL_MAX itself, which the check already refuses.
  EXPECT_EQ(FailureOf("1.7976931348623157E308"), "Overflow");
  EXPECT_EQ(FailureOf("1E-400"), "no failure");
  // With no number before it, "%" is not taken as a mark.
  EXPECT_EQ(FailureOf("%"), "no failure");
}

// Trailing blanks count, since the decimal scan skips them, and a lone "E" is taken as an exponent
// without digits.
TEST(TextToNumberTest, ReadingTellsWhereTheNumberEnds) {
  struct Case {
    const char* text;
    size_t length;
  } cases[] = {{"", 0},    {"abc", 0},  {"1,2", 1},   {"  12  ", 6},
               {"5%x", 2}, {"&H1G", 3}, {"1.2.3", 3}, {"E", 1}};
  for (const Case& c : cases) EXPECT_EQ(ReadNumber(c.text).length, c.length) << c.text;
}

}  // namespace
}  // namespace mus
