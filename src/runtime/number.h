// The number model: every kept value is a single-precision `float`; formulas
// are evaluated in x87 extended precision (`long double`) and rounded once,
// when stored. The helpers raise the run's failures for bad arithmetic.
#pragma once

#include <cmath>
#include <cstdint>
#include <source_location>

namespace mus {

using Extended = long double;

// Raises the run-time error `message` at `where`; kept out of line so the
// checks below stay small enough to inline into every formula.
[[noreturn]] void RaiseArithmeticError(const char* message, const std::source_location& where);

// Rounds a formula's value to single precision (nearest, ties to even).
// A result too large for single precision, or not a number, is "Overflow".
inline float Store(Extended value, std::source_location where = std::source_location::current()) {
  float stored = static_cast<float>(value);
  if (!std::isfinite(stored)) RaiseArithmeticError("Overflow", where);
  return stored;
}

// The largest whole number not above `value`, still as an extended value.
// Adding and taking away 2^63 rounds a magnitude below 2^63 to a whole
// number in the 64-bit significand, without the costly switch of the x87
// rounding mode that floorl makes.
inline Extended Floor(Extended value) {
  constexpr Extended kTwoTo63 = 9223372036854775808.0L;
  Extended magnitude = std::fabs(value);
  if (value == 0 || !(magnitude < kTwoTo63)) return value;  // zero, whole already, or NaN
  Extended nearest = (magnitude + kTwoTo63) - kTwoTo63;
  if (value > 0) return nearest > magnitude ? nearest - 1 : nearest;
  return -(nearest < magnitude ? nearest + 1 : nearest);
}

// dividend / divisor in extended precision: a non-zero value divided by zero
// is "Division by zero", 0 / 0 is "Overflow".
inline Extended Divide(Extended dividend, Extended divisor,
                       std::source_location where = std::source_location::current()) {
  if (divisor == 0) RaiseArithmeticError(dividend == 0 ? "Overflow" : "Division by zero", where);
  Extended quotient = dividend / divisor;
  if (!std::isfinite(quotient)) RaiseArithmeticError("Overflow", where);
  return quotient;
}

// The nearest whole number, ties to even; "Overflow" outside the width.
int16_t ToWholeNumber16(Extended value,
                        std::source_location where = std::source_location::current());

}  // namespace mus
