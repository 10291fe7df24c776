// The number text of a single-precision value: its decimal form rounded to
// 7 significant digits, plain for whole numbers below 10,000,000, exponent
// form beyond, no leading blank. Every number in an event line is written so.
#pragma once

#include <string>

namespace mus {

std::string NumberText(float value);

// The shown number: a blank or "-", the digits of the number text, a blank.
std::string ShownNumber(float value);

}  // namespace mus
