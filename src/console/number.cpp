/*
 * Brings extended-precision results into the range a run can keep and throws RunTimeError, with
 * the caller's source location, where they don't fit.
 */
#include "console/number.h"

#include <cmath>
#include <limits>

#include "console/run_time_error.h"

namespace mus {

namespace {

// Rounds to nearest with ties to even and checks the range of integer type T.
template <typename T>
T ToWhole(Extended value, const std::source_location& where) {
  // Rounding comes before the range check: for 16 bits 32767.4 becomes 32767 and passes, while
  // 32767.5 becomes 32768 and throws. NaN needs its own test, as it compares false with both
  // limits.
  Extended rounded = std::nearbyintl(value);
  if (std::isnan(rounded) || rounded < std::numeric_limits<T>::min() ||
      rounded > std::numeric_limits<T>::max()) {
    throw RunTimeError("Overflow", where);
  }
  return static_cast<T>(rounded);
}

}  // namespace

float Store(Extended value, std::source_location where) {
  float stored = static_cast<float>(value);
  // Checked after narrowing, since a value finite as Extended can become infinite as a float.
  if (std::isinf(stored) || std::isnan(stored)) throw RunTimeError("Overflow", where);
  return stored;
}

Extended Floor(Extended value) { return std::floor(value); }

Extended Divide(Extended dividend, Extended divisor, std::source_location where) {
  if (divisor == 0) {
    throw RunTimeError(dividend == 0 ? "Overflow" : "Division by zero", where);
  }
  Extended quotient = dividend / divisor;
  if (std::isinf(quotient) || std::isnan(quotient)) throw RunTimeError("Overflow", where);
  return quotient;
}

int16_t ToWholeNumber16(Extended value, std::source_location where) {
  return ToWhole<int16_t>(value, where);
}

int32_t ToWholeNumber32(Extended value, std::source_location where) {
  return ToWhole<int32_t>(value, where);
}

}  // namespace mus
