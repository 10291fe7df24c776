#include "output/staged_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "output/signal_cleanup.h"

namespace output {
namespace {

constexpr int kNameAttempts = 100;
constexpr size_t kMaxBaseInName = 100;

std::string TemporaryPath(const std::string& path, int attempt) {
  const size_t slash = path.rfind('/');
  const size_t base_start = slash == std::string::npos ? 0 : slash + 1;
  return path.substr(0, base_start) + "." + path.substr(base_start, kMaxBaseInName) + ".t2mf-" +
         std::to_string(getpid()) + "-" + std::to_string(attempt) + ".tmp";
}

bool IsSpecialFile(const std::string& path) {
  struct stat status;
  return stat(path.c_str(), &status) == 0 && !S_ISREG(status.st_mode) && !S_ISDIR(status.st_mode);
}

}  // namespace

StagedFile::~StagedFile() {
  if (fd_ >= 0) {
    close(fd_);
  }
  if (!temporary_path_.empty() && !committed_) {
    const SignalsHeld held;
    unlink(temporary_path_.c_str());
    KeepOnSignal(temporary_path_.c_str());
  }
}

bool StagedFile::Create() {
  if (IsSpecialFile(path_)) {
    direct_ = true;
    fd_ = open(path_.c_str(), O_WRONLY | O_CLOEXEC);
    return fd_ >= 0 || Fail("cannot open");
  }
  for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
    const std::string candidate = TemporaryPath(path_, attempt);
    const SignalsHeld held;
    fd_ = open(candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd_ >= 0) {
      temporary_path_ = candidate;
      RemoveOnSignal(temporary_path_.c_str());
      return true;
    }
    if (errno != EEXIST) {
      break;
    }
  }
  return Fail("cannot create");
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
  const int fd = fd_;
  fd_ = -1;
  if (close(fd) != 0) {
    return Fail("cannot write");
  }
  if (direct_) {
    committed_ = true;
    return true;
  }
  const SignalsHeld held;
  if (rename(temporary_path_.c_str(), path_.c_str()) != 0) {
    return Fail("cannot rename into place");
  }
  KeepOnSignal(temporary_path_.c_str());
  committed_ = true;
  return true;
}

bool StagedFile::Fail(std::string_view what) {
  error_ = std::string(what) + ": " + std::strerror(errno);
  return false;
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
