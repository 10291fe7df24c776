#include "t2mf/output_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "t2mf/smf_writer.h"

namespace t2mf {
namespace {

// Tries this many names before giving up on leftovers of earlier runs.
constexpr int kNameAttempts = 100;
// Keeps the temporary name within file name limits for long targets.
constexpr size_t kMaxBaseInName = 100;

std::string TemporaryPath(const std::string& path, int attempt) {
  const size_t slash = path.rfind('/');
  const size_t base_start = slash == std::string::npos ? 0 : slash + 1;
  return path.substr(0, base_start) + "." + path.substr(base_start, kMaxBaseInName) + ".t2mf-" +
         std::to_string(getpid()) + "-" + std::to_string(attempt) + ".tmp";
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
  if (fd_ >= 0) {
    close(fd_);
  }
  if (!temporary_path_.empty() && !committed_) {
    unlink(temporary_path_.c_str());
  }
}

bool OutputFile::Create() {
  for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
    const std::string candidate = TemporaryPath(path_, attempt);
    fd_ = open(candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd_ >= 0) {
      temporary_path_ = candidate;
      // The header goes in front last, once the tracks are counted.
      if (lseek(fd_, kHeaderChunkSize, SEEK_SET) < 0) {
        return Fail("cannot write");
      }
      return true;
    }
    if (errno != EEXIST) {
      break;
    }
  }
  return Fail("cannot create");
}

bool OutputFile::AppendTrack(std::string_view chunk) {
  return WriteAll(fd_, chunk) || Fail("cannot write");
}

bool OutputFile::WriteHeader(std::string_view chunk) {
  return WriteAllAt(fd_, chunk, 0) || Fail("cannot write");
}

bool OutputFile::Commit() {
  const int fd = fd_;
  fd_ = -1;
  if (close(fd) != 0) {
    return Fail("cannot write");
  }
  if (rename(temporary_path_.c_str(), path_.c_str()) != 0) {
    return Fail("cannot rename into place");
  }
  committed_ = true;
  return true;
}

bool OutputFile::Fail(std::string_view what) {
  error_ = std::string(what) + ": " + std::strerror(errno);
  return false;
}

}  // namespace t2mf
