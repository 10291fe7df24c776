// DOS paths: the file-name rules that a path must pass before it is opened,
// and its mapping to a host path inside the directory that stands for its
// drive. No accepted path maps outside that directory.
#pragma once

#include <functional>
#include <optional>
#include <source_location>
#include <string>
#include <string_view>
#include <vector>

namespace mus {

// A path in standard form: upper-case drive letter and components, each
// component a name of at most 8 characters and an extension of at most 3.
struct DosPath {
  char drive = 'C';
  std::vector<std::string> components;

  // "C:\MELDAK\SONG.MUS"
  std::string Text() const;
};

// Applies the file-name rules: "Bad file name" for a second "." in a
// component, a component that begins with "." (but "." and ".."), a control
// character (0-31 or DEL), a wildcard, one of "+,:;<=>[]| and a standard form longer than
// 129 characters. A 9th character with no "." before it starts the extension.
DosPath ParseDosPath(std::string_view path,
                     std::source_location where = std::source_location::current());

// The host directory that stands for a drive letter, or nothing.
using DriveRoots = std::function<std::optional<std::string>(char drive)>;

// Drive C: is $MUS_DRIVE_C or the current directory; drive X: is $MUS_DRIVE_X.
// A variable that is set but empty counts as unset.
std::optional<std::string> DriveRootFromEnvironment(char drive);

// Resolves "." and "..", then looks every component up in its host directory
// without regard to letter case. A last component that does not exist keeps
// its standard (upper-case) name. "Path not found" for an unknown drive, a
// missing directory or a path that climbs above its drive's root; "Too many
// files" when no directory can be opened for the lookup.
std::string MapToHostPath(const DosPath& path, const DriveRoots& roots = DriveRootFromEnvironment,
                          std::source_location where = std::source_location::current());

}  // namespace mus
