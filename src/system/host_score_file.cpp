/*
 * Tests the path with stat before anything is opened, then hands a regular file to RecordFile,
 * which repeats the type test on its own descriptor.
 */
#include "system/host_score_file.h"

#include <sys/stat.h>

#include <cerrno>

#include "runtime/run_time_error.h"
#include "system/host_error.h"

namespace mus {

std::unique_ptr<RecordFile> OpenHostScoreFile(const std::string& host_path,
                                              std::source_location where) {
  struct stat info;
  if (stat(host_path.c_str(), &info) != 0) {
    // HostErrorMessage would turn ENOENT into "Path not found", so a missing score file is caught
    // before that call.
    if (errno == ENOENT) throw RunTimeError("File not found", where);
    throw RunTimeError(HostErrorMessage(errno, true), where);
  }
  if (!S_ISREG(info.st_mode)) {
    throw RunTimeError("Path/File access error",
                       S_ISDIR(info.st_mode) ? "is a directory" : "not a regular file", where);
  }
  return std::make_unique<RecordFile>(host_path, RecordFile::Mode::kReadExisting, where);
}

}  // namespace mus
