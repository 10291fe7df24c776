// Runs one command line as the command interpreter would: the program named
// by $COMSPEC (when set and not empty) with "/C" and the line, or the
// built-in interpreter that finds the program itself and hands it the words
// of the line, a DOS path with a blank in it as one word. Never through a
// shell: no character can change what runs.
#pragma once

#include <functional>
#include <source_location>
#include <string>
#include <string_view>

#include "system/dos_path.h"

namespace mus {

constexpr size_t kLongestCommandLine = 124;

enum class CommandResult {
  kSucceeded,        // the program ran and exited with status 0
  kFailed,           // it exited with another status or was ended by a signal
  kProgramNotFound,  // the built-in interpreter found no such program
};

// Raises "Illegal function call" for a line of more than 124 characters and
// for a program that cannot be started. `before_start` runs once the line is
// accepted, before anything is looked up or started: the caller ends its
// console line and flushes its output there.
CommandResult RunCommandLine(std::string_view line,
                             const DriveRoots& roots = DriveRootFromEnvironment,
                             const std::function<void()>& before_start = {},
                             std::source_location where = std::source_location::current());

}  // namespace mus
