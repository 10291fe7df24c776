#include "output/staged_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "output/file_identity.h"
#include "output/unnamed_file.h"

namespace output {
namespace {

// Tries this many names before giving up on leftovers of earlier runs.
constexpr int kNameAttempts = 100;
// Keeps the temporary name within file name limits for long targets.
constexpr size_t kMaxBaseInName = 100;

size_t BaseStart(const std::string& path) {
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? 0 : slash + 1;
}

std::string FolderOf(const std::string& path) {
  const size_t base_start = BaseStart(path);
  return base_start == 0 ? "." : path.substr(0, base_start);
}

std::string TemporaryPath(const std::string& path, int attempt) {
  const size_t base_start = BaseStart(path);
  return path.substr(0, base_start) + "." + path.substr(base_start, kMaxBaseInName) + ".t2mf-" +
         std::to_string(getpid()) + "-" + std::to_string(attempt) + ".tmp";
}

// A file without a name is given one from its descriptor, or where the
// kernel does not let this user do that, through /proc; without /proc that
// may fail, so none is made.
bool CanNameUnnamedFiles() {
  static const bool can = access("/proc/self/fd", X_OK) == 0;
  return can;
}

bool IsSameFile(int fd, int other_fd) {
  struct stat status = {}, other = {};
  return fstat(fd, &status) == 0 && fstat(other_fd, &other) == 0 && status.st_dev == other.st_dev &&
         status.st_ino == other.st_ino;
}

// Whether an O_TMPFILE open failed with `error` because the file system has
// no files without names, rather than for a reason any file would fail for.
bool LacksUnnamedFiles(int error) {
  return error == EOPNOTSUPP || error == EISDIR || error == EINVAL;
}

}  // namespace

StagedFile::~StagedFile() {
  if (fd_ >= 0 && owns_fd_) {
    close(fd_);
  }
  if (temporary_name_ != nullptr && !committed_) {
    unlink(temporary_path_.c_str());
  }
}

bool StagedFile::Create() {
  if (path_ == "-") {
    kind_ = Kind::kDirect;
    fd_ = STDOUT_FILENO;
    owns_fd_ = false;
    writes_standard_output_ = true;
    return true;
  }
  return LookAndCreate(true);
}

bool StagedFile::CreateWhereNothingWas() {
  if (path_ == "-" || !CanNameUnnamedFiles()) {
    return Create();
  }
  target_ = path_;
  if (OpenUnnamed()) {
    return true;
  }
  return LacksUnnamedFiles(errno) ? Create() : Fail("cannot create");
}

// Looks at what stands at the path and makes the file that way; with
// `unnamed` false, a new file gets a temporary name, not none.
bool StagedFile::LookAndCreate(bool unnamed) {
  struct stat status = {};
  if (lstat(path_.c_str(), &status) != 0) {
    target_ = path_;
    if (errno != ENOENT) {
      return Fail("cannot create");
    }
    return unnamed ? CreateNew() : CreateReplacement(nullptr);
  }
  if (!S_ISLNK(status.st_mode)) {
    target_ = path_;
    return CreateAt(status);
  }
  if (!FollowLinks(path_, target_)) {
    return Fail("cannot create");
  }
  if (stat(target_.c_str(), &status) != 0) {
    if (errno != ENOENT) {
      return Fail("cannot create");
    }
    // Another user's link could lead anywhere: only a file that is there is
    // replaced through one.
    error_number_ = ENOENT;
    error_ = "not writing through a symbolic link to nothing (" + target_ + ")";
    return false;
  }
  return CreateAt(status);
}

bool StagedFile::CreateAt(const struct stat& status) {
  if (S_ISDIR(status.st_mode)) {
    errno = EISDIR;
    return Fail("cannot rename into place");
  }
  return S_ISREG(status.st_mode) ? CreateReplacement(&status) : OpenDirect();
}

bool StagedFile::CreateNew() {
  if (CanNameUnnamedFiles()) {
    if (OpenUnnamed()) {
      return true;
    }
    // A file system that has no files without names gets a temporary name.
    if (!LacksUnnamedFiles(errno)) {
      return Fail("cannot create");
    }
  }
  return CreateReplacement(nullptr);
}

// Readable too, so that its bytes can be copied to whatever appears at its
// name before it is given it.
bool StagedFile::OpenUnnamed() {
  fd_ = open(FolderOf(target_).c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0666);
  if (fd_ < 0) {
    return false;
  }
  kind_ = Kind::kNew;
  return true;
}

// A temporary file beside the target; `replaced` is what the file it replaces
// was found to be, just now (null for none). Its owner is kept too as far as
// this user may; only the mode is promised.
bool StagedFile::CreateReplacement(const struct stat* replaced) {
  for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
    temporary_path_ = TemporaryPath(target_, attempt);
    temporary_name_ = std::make_unique<TemporaryName>(temporary_path_.c_str());
    fd_ = temporary_name_->Create(O_WRONLY | O_CLOEXEC, 0666);
    if (fd_ >= 0) {
      kind_ = Kind::kReplacement;
      return replaced == nullptr || TakeOwnerAndMode(*replaced);
    }
    temporary_name_.reset();
    if (errno != EEXIST) {
      break;
    }
  }
  return Fail("cannot create");
}

// Gives the new file the owner and mode of `replaced` where they differ: a
// look at what was made costs less than setting both.
bool StagedFile::TakeOwnerAndMode(const struct stat& replaced) {
  struct stat made = {};
  const bool looked = fstat(fd_, &made) == 0;
  if ((!looked || made.st_uid != replaced.st_uid || made.st_gid != replaced.st_gid) &&
      fchown(fd_, replaced.st_uid, replaced.st_gid) != 0) {
    // Only root gives a file away; the mode is kept all the same.
  }
  if (looked && (made.st_mode & 07777) == (replaced.st_mode & 0777)) {
    return true;
  }
  return fchmod(fd_, replaced.st_mode & 0777) == 0 || Fail("cannot create");
}

// A FIFO without a reader is refused rather than waited for.
bool StagedFile::OpenDirect() {
  kind_ = Kind::kDirect;
  fd_ = open(target_.c_str(), O_WRONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (fd_ < 0) {
    return Fail("cannot open");
  }
  fcntl(fd_, F_SETFL, fcntl(fd_, F_GETFL) & ~O_NONBLOCK);
  writes_standard_output_ = IsSameFile(fd_, STDOUT_FILENO);
  return true;
}

bool StagedFile::Write(std::string_view data) {
  while (!data.empty()) {
    const ssize_t count = write(fd_, data.data(), data.size());
    if (count < 0 && errno != EINTR) {
      return Fail("cannot write");
    }
    data.remove_prefix(count < 0 ? 0 : static_cast<size_t>(count));
  }
  return true;
}

bool StagedFile::WriteAt(std::string_view data, off_t offset) {
  while (!data.empty()) {
    const ssize_t count = pwrite(fd_, data.data(), data.size(), offset);
    if (count < 0 && errno != EINTR) {
      return Fail("cannot write");
    }
    data.remove_prefix(count < 0 ? 0 : static_cast<size_t>(count));
    offset += count < 0 ? 0 : count;
  }
  return true;
}

bool StagedFile::Commit() {
  if (kind_ == Kind::kNew && !LinkNewFile()) {
    return false;
  }
  const int fd = fd_;
  fd_ = -1;
  if (owns_fd_ && close(fd) != 0) {
    return Fail("cannot write");
  }
  if (kind_ == Kind::kReplacement) {
    if (rename(temporary_path_.c_str(), target_.c_str()) != 0) {
      return Fail("cannot rename into place");
    }
    temporary_name_->Forget();
  }
  committed_ = true;
  return true;
}

// Gives the file without a name its name. Something that has appeared
// there meanwhile is taken as Create() would have taken it then.
bool StagedFile::LinkNewFile() {
  if (LinkUnnamedFile(fd_, target_.c_str()) == 0) {
    return true;
  }
  if (errno != EEXIST) {
    return Fail("cannot rename into place");
  }
  return WriteToWhatAppeared();
}

// Looks at the path again and writes the unnamed file's bytes the way that
// finds; should the path be free again, a temporary name is renamed over
// whatever comes next, so this ends.
bool StagedFile::WriteToWhatAppeared() {
  const int unnamed = fd_;
  fd_ = -1;
  kind_ = Kind::kNone;
  const bool written = LookAndCreate(false) && CopyFrom(unnamed);
  close(unnamed);
  return written;
}

bool StagedFile::CopyFrom(int fd) {
  std::string buffer(size_t{64} * 1024, '\0');
  for (off_t offset = 0;;) {
    const ssize_t count = pread(fd, buffer.data(), buffer.size(), offset);
    if (count < 0 && errno == EINTR) {
      continue;
    }
    if (count <= 0) {
      return count == 0 || Fail("cannot write");
    }
    if (!Write(std::string_view(buffer).substr(0, static_cast<size_t>(count)))) {
      return false;
    }
    offset += count;
  }
}

// A file-size limit and a full disk are told in plain words, whatever step
// met them; they are what a user can mend.
bool StagedFile::Fail(std::string_view what) {
  error_number_ = errno;
  if (errno == EFBIG) {
    error_ = "file too large";
  } else if (errno == ENOSPC) {
    error_ = "disk full";
  } else {
    error_ = std::string(what) + ": " + std::strerror(errno);
  }
  return false;
}

Status StagedFile::status() const {
  return error_.empty() ? Status() : Status::Failure(path_ + ": " + error_);
}

Status WriteWholeFile(const std::string& path, std::string_view data) {
  StagedFile file(path);
  if (!file.Create() || !file.Write(data) || !file.Commit()) {
    return file.status();
  }
  return {};
}

bool WriteWholeFile(const std::string& path, std::string_view data, std::string& error) {
  StagedFile file(path);
  if (!file.Create() || !file.Write(data) || !file.Commit()) {
    error = file.error();
    return false;
  }
  return true;
}

}  // namespace output
