// The number text of a single-precision value: its decimal form rounded to
// 7 significant digits, plain for whole numbers below 10,000,000, exponent
// form beyond, no leading blank. Every number in an event line is written so.
#pragma once

#include <cmath>
#include <string>

namespace mus {

std::string NumberText(float value);

// True for the whole numbers below ten million, whose number text is their
// plain digits.
inline bool IsPlainWholeNumber(float value) {
  return std::fabs(value) < 1e7f && value == std::trunc(value);
}

// Appends the number text of `value` to `text`, for lines built in place.
void AppendNumberText(std::string& text, float value);

// The shown number: a blank or "-", the digits of the number text, a blank.
std::string ShownNumber(float value);

}  // namespace mus
