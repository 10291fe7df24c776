#include "system/record_file.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <limits>

#include "runtime/run_time_error.h"
#include "runtime/write_buffer_size.h"
#include "system/host_error.h"

namespace mus {

namespace {

constexpr size_t kWindowSize = 1 << 16;
// Free space that buffered writing leaves untouched, so that a disk that is
// close to full is written line by line and its failure caught in place.
constexpr int64_t kFreeSpaceMargin = 4 << 20;
constexpr int64_t kUnlimited = std::numeric_limits<int64_t>::max();
// Fewer bytes than the shortest event line, so that the list of run ends of
// a full buffer of event lines does not grow while a file is written.
constexpr size_t kShortRun = 16;

// O_NONBLOCK lets a FIFO or a device open at once instead of waiting for its
// other end, and O_NOCTTY keeps a terminal from becoming the program's own;
// the type test that follows refuses them either way.
int OpenForMode(const std::string& path, RecordFile::Mode mode) {
  constexpr int kFlags = O_CLOEXEC | O_NONBLOCK | O_NOCTTY;
  if (mode == RecordFile::Mode::kReadExisting) return open(path.c_str(), O_RDONLY | kFlags);
  int fd = open(path.c_str(), O_RDWR | O_CREAT | O_TRUNC | kFlags, 0666);
  if (fd < 0 && errno == EACCES)
    fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | kFlags, 0666);
  return fd;
}

// Only a regular file holds records: a FIFO, a device or a directory would
// block, never end or refuse the reads and writes. Sets `size` for one.
bool IsRegularFile(int fd, int64_t& size) {
  struct stat info;
  if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) return false;
  size = info.st_size;
  return true;
}

bool ClearNonBlocking(int fd) {
  int flags = fcntl(fd, F_GETFL);
  return flags >= 0 && fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) == 0;
}

}  // namespace

RecordFile::RecordFile(const std::string& host_path, Mode mode, std::source_location where) {
  fd_ = OpenForMode(host_path, mode);
  if (fd_ < 0) {
    int error = errno;
    if (error == ENOENT && mode == Mode::kReadExisting) throw RunTimeError("File not found", where);
    throw RunTimeError(HostErrorMessage(error, true), where);
  }
  if (!IsRegularFile(fd_, size_at_open_) || !ClearNonBlocking(fd_)) {
    close(fd_);
    fd_ = -1;
    throw RunTimeError("Path/File access error", where);
  }
  if (mode == Mode::kWriteEmpty) RefreshSafeEnd();
}

RecordFile::~RecordFile() { CloseQuietly(); }

void RecordFile::PlanBuffer(int64_t expected_bytes) {
  size_t size = WriteBufferSizeFor(expected_bytes);
  planned_capacity_ = std::max(planned_capacity_, size);
  if (!pending_ || size <= buffer_capacity_) return;
  std::unique_ptr<char[]> larger = std::make_unique_for_overwrite<char[]>(size);
  std::memcpy(larger.get(), pending_.get(), pending_size_);
  pending_ = std::move(larger);
  buffer_capacity_ = size;
  pending_run_ends_.reserve(buffer_capacity_ / kShortRun);
  RefreshBufferedEnd();
}

void RecordFile::MakeBuffer() {
  buffer_capacity_ = planned_capacity_ != 0 ? planned_capacity_ : kLargestWriteBuffer;
  pending_ = std::make_unique_for_overwrite<char[]>(buffer_capacity_);
  pending_run_ends_.reserve(buffer_capacity_ / kShortRun);
  RefreshBufferedEnd();
}

void RecordFile::FillWindow(int64_t offset, const std::source_location& where) {
  if (!window_storage_) window_storage_ = std::make_unique_for_overwrite<char[]>(kWindowSize);
  window_ = {};
  ssize_t n;
  do {
    n = pread(fd_, window_storage_.get(), kWindowSize, offset);
  } while (n < 0 && errno == EINTR);
  if (n < 0) throw RunTimeError(HostErrorMessage(errno, false), where);
  window_ = std::string_view(window_storage_.get(), static_cast<size_t>(n));
  window_start_ = offset;
  if (window_.size() < kWindowSize) known_end_ = offset + n;
}

uint8_t RecordFile::ReadRecordOutsideWindow(int64_t number, const std::source_location& where) {
  if (number < 1) throw RunTimeError("Bad record number", where);
  int64_t offset = number - 1;
  if (known_end_ >= 0 && offset >= known_end_) return 0;
  FillWindow(offset, where);
  if (window_.empty()) return 0;
  return static_cast<uint8_t>(window_[0]);
}

void RecordFile::RefreshSafeEnd() {
  int64_t end = pending_start_ + static_cast<int64_t>(pending_size_);
  int64_t limit = kUnlimited;
  struct rlimit size_limit;
  if (getrlimit(RLIMIT_FSIZE, &size_limit) == 0 && size_limit.rlim_cur != RLIM_INFINITY) {
    limit = static_cast<int64_t>(size_limit.rlim_cur);
  }
  struct statvfs disk;
  if (fstatvfs(fd_, &disk) == 0) {
    int64_t free_bytes = static_cast<int64_t>(disk.f_bavail) * static_cast<int64_t>(disk.f_frsize);
    limit = std::min(limit, end + std::max<int64_t>(0, free_bytes - kFreeSpaceMargin));
  }
  safe_end_ = limit;
  RefreshBufferedEnd();
}

namespace {

// Writes all of `bytes` at `offset`; returns the bytes written and sets
// `error` when that falls short.
size_t WriteAll(int fd, const char* bytes, size_t size, int64_t offset, int& error) {
  size_t done = 0;
  while (done < size) {
    ssize_t n = pwrite(fd, bytes + done, size - done, offset + static_cast<int64_t>(done));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      error = n < 0 ? errno : ENOSPC;
      break;
    }
    done += static_cast<size_t>(n);
  }
  return done;
}

}  // namespace

int RecordFile::WriteRuns(int64_t offset, std::string_view bytes,
                          const std::vector<size_t>& run_ends) {
  int error = 0;
  size_t written = WriteAll(fd_, bytes.data(), bytes.size(), offset, error);
  if (error != 0) {
    auto whole = std::upper_bound(run_ends.begin(), run_ends.end(), written);
    size_t kept = whole == run_ends.begin() ? 0 : *(whole - 1);
    if (ftruncate(fd_, offset + static_cast<int64_t>(kept)) != 0) {
      // The cut is best effort; the write's own error is what counts.
    }
  }
  return error;
}

void RecordFile::Flush(const std::source_location& where) {
  if (pending_size_ == 0) return;
  int error =
      WriteRuns(pending_start_, std::string_view(pending_.get(), pending_size_), pending_run_ends_);
  pending_start_ += static_cast<int64_t>(pending_size_);
  pending_size_ = 0;
  pending_run_ends_.clear();
  RefreshBufferedEnd();
  if (error != 0) throw RunTimeError(HostErrorMessage(error, false), where);
}

void RecordFile::WriteRecordsOutsideBuffer(int64_t number, std::string_view bytes,
                                           std::string_view more,
                                           const std::source_location& where) {
  if (number < 1) throw RunTimeError("Bad record number", where);
  if (!pending_) MakeBuffer();
  int64_t offset = number - 1;
  if (offset != pending_start_ + static_cast<int64_t>(pending_size_)) {
    Flush(where);
    pending_start_ = offset;
    RefreshBufferedEnd();
  }
  size_t size = bytes.size() + more.size();
  int64_t end = offset + static_cast<int64_t>(size);
  if (end > safe_end_) {
    Flush(where);
    RefreshSafeEnd();
  }
  if (end > safe_end_ || size > buffer_capacity_) {
    // Near a limit, or a run larger than the buffer: the run goes out alone
    // and at once, so that its failure is raised here.
    Flush(where);
    std::string run;
    run.reserve(size);
    run.append(bytes);
    run.append(more);
    int error = WriteRuns(offset, run, {size});
    pending_start_ = end;
    RefreshBufferedEnd();
    if (error != 0) throw RunTimeError(HostErrorMessage(error, false), where);
    return;
  }
  if (size > buffer_capacity_ - pending_size_) Flush(where);
  Buffer(bytes);
  Buffer(more);
  pending_run_ends_.push_back(pending_size_);
}

void RecordFile::Close(std::source_location where) {
  if (fd_ < 0) return;
  try {
    Flush(where);
  } catch (...) {
    CloseQuietly();
    throw;
  }
  int fd = fd_;
  fd_ = -1;
  if (close(fd) != 0 && errno != EINTR) throw RunTimeError(HostErrorMessage(errno, false), where);
}

void RecordFile::CloseQuietly() {
  if (fd_ < 0) return;
  if (pending_size_ != 0) {
    WriteRuns(pending_start_, std::string_view(pending_.get(), pending_size_), pending_run_ends_);
  }
  pending_size_ = 0;
  pending_run_ends_.clear();
  close(fd_);
  fd_ = -1;
}

}  // namespace mus
