// A picture or sound file being written: a temporary file beside the target,
// renamed into place by Commit() only, so a failed run leaves the target as
// it was. A target that exists and is no regular file (/dev/null, a FIFO)
// is written directly. SIGINT, SIGTERM and SIGHUP remove the temporary file
// once InstallSignalCleanup() has run. Requires a writable target directory.
#pragma once

#include <sys/types.h>

#include <string>
#include <string_view>

namespace output {

class StagedFile {
 public:
  explicit StagedFile(std::string path) : path_(std::move(path)) {}
  // Removes the temporary file unless it was committed.
  ~StagedFile();
  StagedFile(const StagedFile&) = delete;
  StagedFile& operator=(const StagedFile&) = delete;

  [[nodiscard]] bool Create();
  [[nodiscard]] bool Write(std::string_view data);
  // Writes `data` at `offset` of a regular file, leaving the position alone.
  [[nodiscard]] bool WriteAt(std::string_view data, off_t offset);
  [[nodiscard]] bool Commit();

  // Whether WriteAt() works: false for a device or a FIFO.
  bool seekable() const { return !direct_; }
  // What failed, such as "cannot write: No space left on device".
  const std::string& error() const { return error_; }

 private:
  bool Fail(std::string_view what);

  std::string path_;
  std::string temporary_path_;
  int fd_ = -1;
  bool direct_ = false;
  bool committed_ = false;
  std::string error_;
};

// Writes `data` as the whole file at `path` through a StagedFile; false with
// the reason in `error`.
[[nodiscard]] bool WriteWholeFile(const std::string& path, std::string_view data,
                                  std::string& error);

}  // namespace output
