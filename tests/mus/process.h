// Runs a program for an end-to-end test: standard input from a string,
// standard output and standard error collected, extra environment entries.
#pragma once

#include <map>
#include <string>
#include <vector>

namespace mus {

struct ProcessResult {
  int status = -1;  // the exit status, or 128 + the signal number
  std::string out;
  std::string err;
};

// The path of a built program ($MUS_BUILD_DIR/bin/<name>).
std::string BuiltProgram(const std::string& name);

// `environment` entries are added to (or replace those of) the test's own;
// an empty value removes the variable.
ProcessResult RunProcess(const std::vector<std::string>& argv, const std::string& input,
                         const std::map<std::string, std::string>& environment = {});

}  // namespace mus
