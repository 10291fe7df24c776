// Where mus finds verovio's JavaScript toolkit, which every site gets a copy
// of: $MUS_VEROVIO when set; for a program run from its build tree, the
// source tree's node_modules; otherwise the installed data folder, found
// from the program's own folder first, so a moved installation works.
// Requires the paths that the build compiled in.
#pragma once

#include <string>

#include "output/status.h"

namespace pages {

// The places looked at, in order, for a run whose program lies in
// `program_directory`, with `variable` the value of MUS_VEROVIO (null: not
// set). A set variable is the only place.
struct ToolkitPlaces {
  std::string build_directory;         // the build tree's program folder
  std::string source_toolkit;          // the toolkit in the source tree
  std::string installed_from_program;  // relative to the program's folder
  std::string installed_toolkit;       // the install prefix's data folder
};

// The places this build compiled in.
ToolkitPlaces BuiltToolkitPlaces();

// The toolkit's path in `path`; fails naming where it looked and how to get it.
output::Status FindToolkit(const ToolkitPlaces& places, const std::string& program_directory,
                           const char* variable, std::string& path);

// FindToolkit() for this process: its own folder and its environment.
output::Status FindToolkitForThisProgram(std::string& path);

}  // namespace pages
