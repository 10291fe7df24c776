/*
 * Copies the value out of getenv's storage, so later environment changes cannot alter the result.
 */
#include "system/environment.h"

#include <cstdlib>

namespace mus {

std::optional<std::string> NonEmptyEnvironment(const char* name) {
  const char* value = std::getenv(name);
  if (value == nullptr || *value == '\0') return std::nullopt;
  return std::string(value);
}

}  // namespace mus
