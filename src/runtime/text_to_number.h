// Reads a number from the front of a text, as answers and score fields are
// read: blanks inside a decimal number are ignored, &H and &O forms, "D"
// exponents, type marks; a text with no number in front gives 0.
#pragma once

#include <cstddef>
#include <source_location>
#include <string_view>

namespace mus {

struct NumberReading {
  double value = 0;
  // Characters taken from the front of the text: skipped blanks, the number
  // and its type mark. What follows is not part of the number.
  size_t length = 0;
};

// Raises "Type mismatch" for a "%" or "&" mark the number does not satisfy
// and "Overflow" for a magnitude at or beyond the largest double value.
NumberReading ReadNumber(std::string_view text,
                         std::source_location where = std::source_location::current());

double TextToNumber(std::string_view text,
                    std::source_location where = std::source_location::current());

}  // namespace mus
