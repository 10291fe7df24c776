// Opens a score file named by a host path, for the command-line mode: the
// file must exist and be a regular file, so that a FIFO or a device never
// blocks the run and a directory is refused by name.
#pragma once

#include <memory>
#include <source_location>
#include <string>

#include "system/record_file.h"

namespace mus {

// Raises "File not found", "Permission denied", "Path/File access error"
// (with the detail "is a directory" or "not a regular file") and the other
// messages of a failed open.
std::unique_ptr<RecordFile> OpenHostScoreFile(
    const std::string& host_path, std::source_location where = std::source_location::current());

}  // namespace mus
