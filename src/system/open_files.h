// The run's open record files by file number (1: the score file of the
// track, 2: the event text file). The run-time error report closes them all,
// so every run of records written before a failure is on disk.
#pragma once

#include <memory>
#include <source_location>
#include <string_view>

#include "system/dos_path.h"
#include "system/record_file.h"

namespace mus {

class OpenFiles {
 public:
  static constexpr int kScoreFile = 1;
  static constexpr int kEventTextFile = 2;

  explicit OpenFiles(DriveRoots roots = DriveRootFromEnvironment) : roots_(std::move(roots)) {}

  // Tests the DOS path by the file-name rules, maps it to its host path and
  // opens it as file `number`. Raises "Bad file name", "Path not found",
  // "File not found" and the other messages of a failed open.
  RecordFile& OpenRecordFile(int number, std::string_view dos_path, RecordFile::Mode mode,
                             std::source_location where = std::source_location::current());

  // Closing a file that is not open does nothing.
  void CloseFile(int number, std::source_location where = std::source_location::current());
  void CloseAllFiles(std::source_location where = std::source_location::current());
  // For the run-time error report: closes everything, raising nothing.
  void CloseAllQuietly();

 private:
  DriveRoots roots_;
  std::unique_ptr<RecordFile> files_[2];
};

}  // namespace mus
