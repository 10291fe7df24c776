/*
 * Looks for the toolkit file by trying a few places chosen by where the program lies.
 * FindToolkitForThisProgram() gathers the compiled-in places, the program's folder and the
 * environment variable; FindToolkit() decides from its arguments and the file system, so tests can
 * pass their own.
 */
#include "pages/toolkit_location.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>

namespace pages {
namespace {

namespace fs = std::filesystem;

bool IsFile(const std::string& path) {
  std::error_code ignored;
  return fs::is_regular_file(path, ignored);
}

// Compares the folders themselves, not their spelling, so a symbolic link to the build folder
// matches. An unknown (empty) folder matches nothing.
bool SameFolder(const std::string& a, const std::string& b) {
  std::error_code ignored;
  return !a.empty() && !b.empty() && fs::equivalent(a, b, ignored);
}

// Empty when the link cannot be read; FindToolkit() then goes straight to the installed path.
std::string ProgramDirectory() {
  std::error_code ignored;
  return fs::read_symlink("/proc/self/exe", ignored).parent_path().string();
}

}  // namespace

// The order must follow the fields of ToolkitPlaces: all are strings, so a swap would still
// compile.
ToolkitPlaces BuiltToolkitPlaces() {
  return {MUS_BUILD_PROGRAM_DIR, MUS_SOURCE_TOOLKIT, MUS_INSTALLED_FROM_PROGRAM,
          MUS_INSTALLED_TOOLKIT};
}

output::Status FindToolkit(const ToolkitPlaces& places, const std::string& program_directory,
                           const char* variable, std::string& path) {
  if (variable != nullptr) {
    if (IsFile(variable)) {
      path = variable;
      return {};
    }
    return output::Status::Failure(std::string("verovio's toolkit: MUS_VEROVIO names no file: ") +
                                   variable);
  }
  const bool build_tree = SameFolder(program_directory, places.build_directory);
  if (!build_tree && !program_directory.empty()) {
    path = (fs::path(program_directory) / places.installed_from_program).string();
    if (IsFile(path)) return {};
  }
  // On failure `path` keeps this last place tried.
  path = build_tree ? places.source_toolkit : places.installed_toolkit;
  if (IsFile(path)) return {};
  const std::string remedy = build_tree ? "run scripts/install-deps" : "reinstall mus";
  return output::Status::Failure("verovio's toolkit is not at " + path + ": " + remedy +
                                 ", or set MUS_VEROVIO to verovio-toolkit-wasm.js");
}

output::Status FindToolkitForThisProgram(std::string& path) {
  // Set but empty counts as unset, as with every variable of mus.
  const char* variable = std::getenv("MUS_VEROVIO");
  if (variable != nullptr && *variable == '\0') variable = nullptr;
  return FindToolkit(BuiltToolkitPlaces(), ProgramDirectory(), variable, path);
}

}  // namespace pages
