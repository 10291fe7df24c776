// Every file either program writes, written one way so that it appears only
// whole. What stands at the path decides how:
// - nothing: a file without a name in the target's folder (O_TMPFILE), given
//   its name by Commit(); where the file system cannot, a temporary name;
// - a regular file: a temporary file beside it, with its mode, renamed over
//   it by Commit(); a failed run leaves the old file as it was;
// - a symbolic link: followed, and the file it names replaced as above; a
//   link to nothing is refused, not written through;
// - a device, a FIFO or a socket: written directly (a FIFO must have a
//   reader); "-": standard output, written directly.
// What appears where there was nothing, before the file is given its name,
// is taken the same way, with the bytes written so far.
// SIGINT, SIGTERM, SIGHUP and SIGPIPE remove the temporary file once
// InstallSignalCleanup() has run. Requires a writable target folder.
#pragma once

#include <sys/stat.h>
#include <sys/types.h>

#include <memory>
#include <string>
#include <string_view>

#include "output/signal_cleanup.h"
#include "output/status.h"

namespace output {

class StagedFile {
 public:
  explicit StagedFile(std::string path) : path_(std::move(path)) {}
  // Removes the temporary file unless it was committed.
  ~StagedFile();
  StagedFile(const StagedFile&) = delete;
  StagedFile& operator=(const StagedFile&) = delete;

  [[nodiscard]] bool Create();
  // As Create(), for a path where the caller has just found nothing, not
  // even a link: makes the file without a name at once, without looking
  // again. Whatever appears at the path before Commit() is still taken as
  // Create() would take it, and is given the bytes written so far.
  [[nodiscard]] bool CreateWhereNothingWas();
  [[nodiscard]] bool Write(std::string_view data);
  // Writes `data` at `offset` of a regular file, leaving the position alone.
  [[nodiscard]] bool WriteAt(std::string_view data, off_t offset);
  [[nodiscard]] bool Commit();

  // Whether WriteAt() works: false for a device, a FIFO, standard output.
  bool seekable() const { return kind_ == Kind::kNew || kind_ == Kind::kReplacement; }
  // Whether the bytes go to this program's own standard output ("-", or a
  // path of the same file, such as /dev/stdout), so nothing else may.
  bool writes_standard_output() const { return writes_standard_output_; }
  // What failed, such as "disk full" or "cannot create: Permission denied".
  const std::string& error() const { return error_; }
  // The errno value of what failed; 0 while nothing has.
  int error_number() const { return error_number_; }
  // error() as a Status, naming the path: "out.svg: disk full".
  Status status() const;

 private:
  enum class Kind { kNone, kNew, kReplacement, kDirect };

  bool LookAndCreate(bool unnamed);
  bool CreateAt(const struct stat& status);
  bool CreateNew();
  bool OpenUnnamed();
  bool CreateReplacement(const struct stat* replaced);
  bool TakeOwnerAndMode(const struct stat& replaced);
  bool OpenDirect();
  bool LinkNewFile();
  bool WriteToWhatAppeared();
  bool CopyFrom(int fd);
  bool Fail(std::string_view what);

  std::string path_;
  // Where the file goes: `path_` with its links followed.
  std::string target_;
  std::string temporary_path_;
  std::unique_ptr<TemporaryName> temporary_name_;
  int fd_ = -1;
  Kind kind_ = Kind::kNone;
  bool owns_fd_ = true;
  bool writes_standard_output_ = false;
  bool committed_ = false;
  std::string error_;
  int error_number_ = 0;
};

// Writes `data` as the whole file at `path` through a StagedFile.
Status WriteWholeFile(const std::string& path, std::string_view data);

// The same, false with the reason in `error`.
[[nodiscard]] bool WriteWholeFile(const std::string& path, std::string_view data,
                                  std::string& error);

}  // namespace output
