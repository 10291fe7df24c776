// For tests: what run-time error an action raises, so that a test can pin
// the exact message of a failure in one line.
#pragma once

#include <functional>
#include <string>

#include "runtime/run_time_error.h"

namespace mus {

// The message of the RunTimeError that `action` raises, or "no failure".
inline std::string FailureOf(const std::function<void()>& action) {
  try {
    action();
  } catch (const RunTimeError& error) {
    return error.message();
  }
  return "no failure";
}

}  // namespace mus
