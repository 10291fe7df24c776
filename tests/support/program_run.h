// Runs a program for a test, without a shell: arguments, extra environment
// and standard input given, exit status, standard output and error collected.
#pragma once

#include <sys/types.h>

#include <map>
#include <string>
#include <vector>

namespace test_support {

struct ProgramResult {
  int status = -1;  // the exit status; -1 when a signal ended the program
  int signal = 0;   // the signal that ended it, if one did
  std::string out;
  std::string err;
};

// `environment` entries are added to (or replace those of) the test's own;
// an empty value removes the variable.
using Environment = std::map<std::string, std::string>;

// A program started with `argv` (argv[0] its path), `input` on its standard
// input, the signals it may be sent at their default actions. Its standard
// output and error go to pipes read by Wait(), so a program started to be
// signalled should write less than a pipe holds before then.
class StartedProgram {
 public:
  explicit StartedProgram(const std::vector<std::string>& argv, const std::string& input = "",
                          const Environment& environment = {});
  // Kills a program not waited for.
  ~StartedProgram();
  StartedProgram(const StartedProgram&) = delete;
  StartedProgram& operator=(const StartedProgram&) = delete;

  // -1 when the program could not be started.
  pid_t pid() const { return pid_; }
  // Reads both outputs to their ends and waits for the end of the program.
  ProgramResult Wait();

 private:
  pid_t pid_ = -1;
  int out_ = -1;
  int err_ = -1;
};

// Runs `argv` to its end.
ProgramResult RunProgram(const std::vector<std::string>& argv, const std::string& input = "",
                         const Environment& environment = {});

// The path of a program of this build: $MUS_BUILD_DIR/bin/<name>.
std::string BuiltProgram(const std::string& name);

}  // namespace test_support
