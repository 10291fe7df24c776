// Environment variables as the programs read them: a variable that is set
// but empty counts as unset, as it does for most Unix tools.
#pragma once

#include <optional>
#include <string>

namespace mus {

// The value of the variable `name`, or nothing when it is unset or empty.
std::optional<std::string> NonEmptyEnvironment(const char* name);

}  // namespace mus
