// The number text of a single-precision value: its decimal form rounded to
// 7 significant digits, plain for whole numbers below 10,000,000, exponent
// form beyond, no leading blank. Every number in an event line is written so.
#pragma once

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>

namespace mus {

std::string NumberText(float value);

// The longest number text, "-1.234567E+38" and its like.
constexpr size_t kLongestNumberText = 13;

// True for the whole numbers below ten million, whose number text is their
// plain digits. Below ten million a float converts to int32_t exactly, and
// back only when it is whole; that test needs no call of truncf.
inline bool IsPlainWholeNumber(float value) {
  return std::fabs(value) < 1e7f && static_cast<float>(static_cast<int32_t>(value)) == value;
}

namespace number_digits {

// The digits of 0 to 99 in pairs: a whole number is written two digits per
// division.
inline constexpr char kDigitPairs[] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";

// Writes the two digits of `pair` (0 to 99) at `out`.
inline char* WritePair(char* out, uint32_t pair) {
  out[0] = kDigitPairs[size_t{2} * pair];
  out[1] = kDigitPairs[size_t{2} * pair + 1];
  return out + 2;
}

// Writes `magnitude` (below 10,000) without leading zeros.
inline char* WriteUpToFourDigits(char* out, uint32_t magnitude) {
  uint32_t high = magnitude / 100;
  uint32_t low = magnitude % 100;
  if (high == 0) {
    if (low < 10) {
      *out = static_cast<char>('0' + low);
      return out + 1;
    }
    return WritePair(out, low);
  }
  if (high < 10) {
    *out++ = static_cast<char>('0' + high);
  } else {
    out = WritePair(out, high);
  }
  return WritePair(out, low);
}

// Writes the decimal digits of `magnitude` (below 100,000,000) at `out`;
// returns their end. The two halves of four digits are independent of each
// other, so that their divisions overlap instead of following one another.
inline char* WriteDigits(char* out, uint32_t magnitude) {
  if (magnitude < 10000) return WriteUpToFourDigits(out, magnitude);
  uint32_t high = magnitude / 10000;
  uint32_t low = magnitude % 10000;
  out = WriteUpToFourDigits(out, high);
  out = WritePair(out, low / 100);
  return WritePair(out, low % 100);
}

}  // namespace number_digits

// Writes the plain digits of `whole`, below ten million in magnitude, with
// its sign; returns their end. Inline, as every event line asks.
inline char* WriteWholeNumber(char* out, int32_t whole) {
  if (whole < 0) *out++ = '-';
  return number_digits::WriteDigits(out, static_cast<uint32_t>(whole < 0 ? -whole : whole));
}

// WriteNumberText for the values that are not plain whole numbers.
char* WriteOtherNumberText(char* out, float value);

// Writes the number text of `value` at `out`, which has room for
// kLongestNumberText bytes, and returns the end of what it wrote: for lines
// built in place.
inline char* WriteNumberText(char* out, float value) {
  if (IsPlainWholeNumber(value)) return WriteWholeNumber(out, static_cast<int32_t>(value));
  return WriteOtherNumberText(out, value);
}

// Appends the number text of `value` to `text`.
void AppendNumberText(std::string& text, float value);

// The shown number: a blank or "-", the digits of the number text, a blank.
std::string ShownNumber(float value);

}  // namespace mus
