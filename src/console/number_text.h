// The number text of a single-precision value: its decimal form rounded to
// 7 significant digits, plain for whole numbers below 10,000,000, exponent
// form beyond, no leading blank. Every number in an event line is written so.
#pragma once

#include <string>

namespace mus {

std::string NumberText(float value);

// Appends the number text of `value` to `text`, for lines built in place.
void AppendNumberText(std::string& text, float value);

// The shown number: a blank or "-", the digits of the number text, a blank.
std::string ShownNumber(float value);

}  // namespace mus
