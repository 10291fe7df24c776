// A directory of the fuzzing process under $TMPDIR (or /tmp), made on first
// use and removed at exit, with helpers to put files and directories in it.
#pragma once

#include <string>
#include <string_view>

namespace mus_fuzz {

// A fresh directory named after `purpose`, removed when the process exits.
// Aborts when it cannot be made: no target can run without it.
std::string MakeScratchDirectory(std::string_view purpose);

void MakeDirectory(const std::string& path);

// Replaces the file's contents by `bytes`, creating it when missing.
void WriteWholeFile(const std::string& path, std::string_view bytes);

// The file's contents; empty for a missing file, see FileExists().
std::string ReadWholeFile(const std::string& path);
bool FileExists(const std::string& path);

}  // namespace mus_fuzz
