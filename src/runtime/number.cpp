#include "runtime/number.h"

#include <cmath>
#include <limits>

#include "runtime/run_time_error.h"

namespace mus {

namespace {

// Rounds to nearest with ties to even and checks the range of integer type T.
template <typename T>
T ToWhole(Extended value, const std::source_location& where) {
  Extended rounded = std::nearbyintl(value);
  if (std::isnan(rounded) || rounded < std::numeric_limits<T>::min() ||
      rounded > std::numeric_limits<T>::max()) {
    throw RunTimeError("Overflow", where);
  }
  return static_cast<T>(rounded);
}

}  // namespace

void RaiseArithmeticError(const char* message, const std::source_location& where) {
  throw RunTimeError(message, where);
}

int16_t ToWholeNumber16(Extended value, std::source_location where) {
  return ToWhole<int16_t>(value, where);
}

}  // namespace mus
