#include "t2mf/output_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>

#include "output/signal_cleanup.h"
#include "t2mf/smf_writer.h"

namespace t2mf {
namespace {

// Tries this many names before giving up on leftovers of earlier runs.
constexpr int kNameAttempts = 100;
// Keeps the temporary name within file name limits for long targets.
constexpr size_t kMaxBaseInName = 100;
// As many links as the kernel follows in one path before it gives ELOOP.
constexpr int kMaxLinks = 40;

size_t BaseStart(const std::string& path) {
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? 0 : slash + 1;
}

std::string TemporaryPath(const std::string& path, int attempt) {
  const size_t base_start = BaseStart(path);
  return path.substr(0, base_start) + "." + path.substr(base_start, kMaxBaseInName) + ".t2mf-" +
         std::to_string(getpid()) + "-" + std::to_string(attempt) + ".tmp";
}

// `path` with the symbolic links at its end followed, as far as they lead: a
// link to nothing gives the path the file would be created at. False with
// errno ELOOP for a chain of links too long to end.
bool FollowLinks(const std::string& path, std::string& target) {
  target = path;
  for (int links = 0; links <= kMaxLinks; ++links) {
    struct stat status = {};
    if (lstat(target.c_str(), &status) != 0 || !S_ISLNK(status.st_mode)) {
      return true;
    }
    char link[PATH_MAX];
    const ssize_t size = readlink(target.c_str(), link, sizeof(link));
    if (size < 0 || static_cast<size_t>(size) == sizeof(link)) {
      return true;
    }
    const std::string to(link, static_cast<size_t>(size));
    target = to.starts_with('/') ? to : target.substr(0, BaseStart(target)).append(to);
  }
  errno = ELOOP;
  return false;
}

// True for what is written in place rather than replaced: a device, a FIFO,
// a socket; following links.
bool IsWrittenDirectly(const std::string& path) {
  struct stat status = {};
  return stat(path.c_str(), &status) == 0 && !S_ISREG(status.st_mode) && !S_ISDIR(status.st_mode);
}

bool IsSameFile(int fd, int other_fd) {
  struct stat status = {}, other = {};
  return fstat(fd, &status) == 0 && fstat(other_fd, &other) == 0 && status.st_dev == other.st_dev &&
         status.st_ino == other.st_ino;
}

// Writes all of `data` at the file position; false with errno set on failure.
bool WriteAll(int fd, std::string_view data) {
  while (!data.empty()) {
    const ssize_t count = write(fd, data.data(), data.size());
    if (count < 0 && errno != EINTR) {
      return false;
    }
    data.remove_prefix(count < 0 ? 0 : static_cast<size_t>(count));
  }
  return true;
}

// Writes all of `data` at `offset`, leaving the file position alone.
bool WriteAllAt(int fd, std::string_view data, off_t offset) {
  while (!data.empty()) {
    const ssize_t count = pwrite(fd, data.data(), data.size(), offset);
    if (count < 0 && errno != EINTR) {
      return false;
    }
    data.remove_prefix(count < 0 ? 0 : static_cast<size_t>(count));
    offset += count < 0 ? 0 : count;
  }
  return true;
}

}  // namespace

OutputFile::~OutputFile() {
  const output::SignalsHeld held;
  if (fd_ >= 0 && owns_fd_) {
    close(fd_);
  }
  if (!temporary_path_.empty()) {
    unlink(temporary_path_.c_str());
    output::KeepOnSignal(temporary_path_.c_str());
  }
}

bool OutputFile::Open() {
  if (path_ == "-") {
    direct_ = true;
    held_file_.assign(kHeaderChunkSize, '\0');
    owns_fd_ = false;
    is_standard_output_ = true;
    fd_ = STDOUT_FILENO;
    return true;
  }
  if (IsWrittenDirectly(path_)) {
    return OpenDirect();
  }
  if (!FollowLinks(path_, target_)) {
    return Fail("cannot create");
  }
  return CreateTemporary(target_);
}

bool OutputFile::OpenDirect() {
  direct_ = true;
  held_file_.assign(kHeaderChunkSize, '\0');
  fd_ = open(path_.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
  if (fd_ < 0) {
    return Fail("cannot open");
  }
  is_standard_output_ = IsSameFile(fd_, STDOUT_FILENO);
  return true;
}

bool OutputFile::CreateTemporary(const std::string& target) {
  for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
    const std::string candidate = TemporaryPath(target, attempt);
    const output::SignalsHeld held;
    fd_ = open(candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd_ >= 0) {
      temporary_path_ = candidate;
      output::RemoveOnSignal(temporary_path_.c_str());
      // The header goes in front last, once the tracks are counted.
      if (lseek(fd_, kHeaderChunkSize, SEEK_SET) < 0) {
        return FailWrite();
      }
      return KeepModeOf(target);
    }
    if (errno != EEXIST) {
      break;
    }
  }
  return Fail("cannot create");
}

// Gives the temporary file the owner and mode of the file it replaces, as far
// as this user may; only the mode is promised.
bool OutputFile::KeepModeOf(const std::string& target) {
  struct stat status = {};
  if (stat(target.c_str(), &status) != 0 || !S_ISREG(status.st_mode)) {
    return true;
  }
  if (fchown(fd_, status.st_uid, status.st_gid) != 0) {
    // Only root gives a file away; the mode is kept all the same.
  }
  return fchmod(fd_, status.st_mode & 0777) == 0 || Fail("cannot create");
}

bool OutputFile::AppendTrack(std::string_view chunk) {
  if (direct_) {
    held_file_.append(chunk);
    return true;
  }
  return WriteAll(fd_, chunk) || FailWrite();
}

bool OutputFile::WriteHeader(std::string_view chunk) {
  if (direct_) {
    std::copy_n(chunk.data(), std::min(chunk.size(), kHeaderChunkSize), held_file_.data());
    return WriteAll(fd_, held_file_) || FailWrite();
  }
  return WriteAllAt(fd_, chunk, 0) || FailWrite();
}

bool OutputFile::Commit() {
  const int fd = fd_;
  fd_ = -1;
  if (owns_fd_ && close(fd) != 0) {
    return FailWrite();
  }
  if (direct_) {
    return true;
  }
  const output::SignalsHeld held;
  if (rename(temporary_path_.c_str(), target_.c_str()) != 0) {
    return Fail("cannot rename into place");
  }
  output::KeepOnSignal(temporary_path_.c_str());
  temporary_path_.clear();
  return true;
}

bool OutputFile::FailWrite() { return Fail("cannot write"); }

// A file-size limit and a full disk are told in plain words, whatever step
// met them; they are what a user can mend.
bool OutputFile::Fail(std::string_view what) {
  if (errno == EFBIG) {
    error_ = "file too large";
  } else if (errno == ENOSPC) {
    error_ = "disk full";
  } else {
    error_ = std::string(what) + ": " + std::strerror(errno);
  }
  return false;
}

}  // namespace t2mf
