/*
 * Searches PATH for a program and turns the text report of sox into a map of numbers.
 */
#include "support/sound_tools.h"

#include <unistd.h>

#include <cstdlib>
#include <sstream>

#include "support/program_run.h"

namespace test_support {

std::string Which(const std::string& name) {
  const char* path = std::getenv("PATH");
  std::stringstream folders(path != nullptr ? path : "");
  std::string folder;
  while (std::getline(folders, folder, ':')) {
    // An empty entry in PATH means the current directory.
    std::string candidate = (folder.empty() ? "." : folder) + "/" + name;
    if (access(candidate.c_str(), X_OK) == 0) return candidate;
  }
  return "";
}

std::map<std::string, double> SoxStat(const std::string& path) {
  const ProgramResult result = RunProgram({Which("sox"), path, "-n", "stat"});
  std::map<std::string, double> figures;
  // This covers a missing sox too: Which() gives "", the start fails and the status is -1.
  if (result.status != 0) return figures;
  // sox prints these figures on standard error.
  std::stringstream lines(result.err);
  std::string line;
  while (std::getline(lines, line)) {
    const size_t colon = line.find(':');
    if (colon != std::string::npos) {
      // strtod skips the blanks after the colon and gives 0 where no number follows.
      figures[line.substr(0, colon)] = std::strtod(line.c_str() + colon + 1, nullptr);
    }
  }
  return figures;
}

}  // namespace test_support
