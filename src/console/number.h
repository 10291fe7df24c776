// The number model: every kept value is a single-precision `float`; formulas
// are evaluated in x87 extended precision (`long double`) and rounded once,
// when stored. The helpers raise the run's failures for bad arithmetic.
#pragma once

#include <cstdint>
#include <source_location>

namespace mus {

using Extended = long double;

// Rounds a formula's value to single precision (nearest, ties to even).
// A result too large for single precision, or not a number, is "Overflow".
float Store(Extended value, std::source_location where = std::source_location::current());

// The largest whole number not above `value`, still as an extended value.
Extended Floor(Extended value);

// dividend / divisor in extended precision: a non-zero value divided by zero
// is "Division by zero", 0 / 0 is "Overflow".
Extended Divide(Extended dividend, Extended divisor,
                std::source_location where = std::source_location::current());

// The nearest whole number, ties to even; "Overflow" outside the width.
int16_t ToWholeNumber16(Extended value,
                        std::source_location where = std::source_location::current());
int32_t ToWholeNumber32(Extended value,
                        std::source_location where = std::source_location::current());

}  // namespace mus
