#include "system/command_line.h"

#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <optional>
#include <vector>

#include "runtime/run_time_error.h"
#include "system/directory_names.h"
#include "system/environment.h"
#include "system/program_start.h"

extern char** environ;

namespace mus {

namespace {

// A drive letter and ":" in front, or a leading backslash.
bool IsDosPath(std::string_view word) {
  bool drive =
      word.size() >= 2 && word[1] == ':' && std::isalpha(static_cast<unsigned char>(word[0]));
  return drive || (!word.empty() && word[0] == '\\');
}

bool EqualIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (std::tolower(static_cast<unsigned char>(a[i])) !=
        std::tolower(static_cast<unsigned char>(b[i]))) {
      return false;
    }
  }
  return true;
}

bool IsExecutableFile(const std::string& path) {
  struct stat info;
  return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) && access(path.c_str(), X_OK) == 0;
}

std::optional<std::string> ExecutableAt(const std::string& path) {
  if (!IsExecutableFile(path)) return std::nullopt;
  return path;
}

std::optional<std::string> FindInDirectory(const std::string& directory, std::string_view name) {
  std::string exact = directory + "/" + std::string(name);
  if (IsExecutableFile(exact)) return exact;
  std::optional<std::string> found;
  if (VisitDirectoryNames(directory, [&](std::string_view entry) {
        if (!EqualIgnoringCase(entry, name)) return false;
        std::string path = directory + "/" + std::string(entry);
        if (!IsExecutableFile(path)) return false;
        found = std::move(path);
        return true;
      }) != 0) {
    return std::nullopt;
  }
  return found;
}

std::string OwnDirectory() {
  char path[PATH_MAX];
  ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
  if (n <= 0) return ".";
  std::string own(path, static_cast<size_t>(n));
  return own.substr(0, own.find_last_of('/'));
}

// The program of the first word: beside the running program, then on PATH;
// always an executable file.
std::optional<std::string> FindProgram(std::string_view name) {
  if (name.find('/') != name.npos) return std::nullopt;
  if (std::optional<std::string> beside = FindInDirectory(OwnDirectory(), name)) return beside;
  const char* path = std::getenv("PATH");
  std::string_view dirs = path ? path : "";
  while (!dirs.empty()) {
    size_t colon = std::min(dirs.find(':'), dirs.size());
    std::string dir(dirs.substr(0, colon));
    if (std::optional<std::string> found = FindInDirectory(dir.empty() ? "." : dir, name))
      return found;
    dirs.remove_prefix(std::min(colon + 1, dirs.size()));
  }
  return std::nullopt;
}

// The words of a command line, split at blanks. A word that is not a DOS
// path joins the DOS path before it, the blanks between them kept as they
// are, so that a path with a blank in a name ("C:\MELDAK\MY SONG.TXT")
// stays one word.
std::vector<std::string> SplitIntoWords(std::string_view line) {
  std::vector<std::string> words;
  bool after_dos_path = false;
  size_t previous_end = 0;
  size_t i = 0;
  while ((i = line.find_first_not_of(' ', i)) != line.npos) {
    size_t end = std::min(line.find(' ', i), line.size());
    std::string_view word = line.substr(i, end - i);
    if (after_dos_path && !IsDosPath(word)) {
      words.back() += line.substr(previous_end, end - previous_end);
    } else {
      words.emplace_back(word);
      after_dos_path = IsDosPath(word);
    }
    previous_end = end;
    i = end;
  }
  return words;
}

// A DOS path argument becomes its host path; one that cannot be mapped is
// passed as typed, for the program to report.
std::string HostArgument(const std::string& word, const DriveRoots& roots) {
  if (!IsDosPath(word)) return word;
  try {
    return MapToHostPath(ParseDosPath(word), roots);
  } catch (const RunTimeError&) {
    return word;
  }
}

CommandResult SpawnAndWait(const std::string& program, const std::vector<std::string>& args,
                           bool search_path, const std::source_location& where) {
  std::vector<char*> argv;
  argv.reserve(args.size() + 1);
  for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
  argv.push_back(nullptr);
  pid_t pid;
  // A program named by its path starts without posix_spawn's resetting of
  // every signal; one searched on PATH keeps the search of posix_spawnp.
  int error = search_path
                  ? posix_spawnp(&pid, program.c_str(), nullptr, nullptr, argv.data(), environ)
                  : StartProgram(program.c_str(), argv.data(), pid);
  if (error != 0)
    throw RunTimeError(error == ENOMEM ? "Out of memory" : "Illegal function call", where);
  int status = 0;
  while (waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) return CommandResult::kFailed;
  }
  return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? CommandResult::kSucceeded
                                                       : CommandResult::kFailed;
}

}  // namespace

CommandResult RunCommandLine(std::string_view line, const DriveRoots& roots,
                             const std::function<void()>& before_start,
                             std::source_location where) {
  if (line.size() > kLongestCommandLine) throw RunTimeError("Illegal function call", where);
  if (before_start) before_start();
  if (std::optional<std::string> comspec = NonEmptyEnvironment("COMSPEC")) {
    return SpawnAndWait(*comspec, {*comspec, "/C", std::string(line)},
                        comspec->find('/') == std::string::npos, where);
  }
  std::vector<std::string> words = SplitIntoWords(line);
  if (words.empty()) return CommandResult::kSucceeded;
  std::optional<std::string> program =
      IsDosPath(words[0]) ? ExecutableAt(HostArgument(words[0], roots)) : FindProgram(words[0]);
  if (!program) return CommandResult::kProgramNotFound;
  std::vector<std::string> args = {*program};
  for (size_t i = 1; i < words.size(); ++i) args.push_back(HostArgument(words[i], roots));
  return SpawnAndWait(*program, args, false, where);
}

}  // namespace mus
