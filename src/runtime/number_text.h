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

// Writes the plain digits of `whole`, below ten million in magnitude, with
// its sign; returns their end.
char* WriteWholeNumber(char* out, int32_t whole);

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
