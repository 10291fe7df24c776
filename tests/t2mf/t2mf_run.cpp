/*
 * Runs the two programs and hands back what they print: a t2mf result is returned whatever its
 * status, so tests can check failures, while a failing midicsv throws with its error text.
 */
#include "t2mf_run.h"

#include <stdexcept>

namespace t2mf_test {

std::string T2mfPath() { return test_support::BuiltProgram("t2mf"); }

ProgramResult RunT2mf(const std::vector<std::string>& arguments) {
  std::vector<std::string> argv = {T2mfPath()};
  argv.insert(argv.end(), arguments.begin(), arguments.end());
  return RunProgram(argv);
}

std::string Midicsv(const std::string& midi_path) {
  const ProgramResult result = RunProgram({"/usr/bin/midicsv", midi_path});
  if (result.status != 0) {
    throw std::runtime_error("midicsv failed on " + midi_path + ": " + result.err);
  }
  return result.out;
}

}  // namespace t2mf_test
