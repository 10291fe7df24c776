// A file of one-byte records: record n is the byte at offset n - 1. Reads
// past the end give zero bytes; writes are buffered and go out in large
// pieces, yet a failed write leaves the file at the end of a whole run of
// records, one run being what one call wrote.
#pragma once

#include <cstdint>
#include <memory>
#include <source_location>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/copy_bytes.h"

namespace mus {

class RecordFile {
 public:
  enum class Mode {
    kReadExisting,  // a score file: must exist, is never changed
    kWriteEmpty,    // the event text file: created when missing, emptied
  };

  // Opens the host file; raises the run's message for a failed open
  // ("File not found" for a missing file opened to read, "Path/File access
  // error" at once for a FIFO, a device or a directory).
  RecordFile(const std::string& host_path, Mode mode,
             std::source_location where = std::source_location::current());
  ~RecordFile();
  RecordFile(const RecordFile&) = delete;
  RecordFile& operator=(const RecordFile&) = delete;

  // The byte of record `number` (1 or more); 0 at or past the end of the file.
  uint8_t ReadRecord(int64_t number, std::source_location where = std::source_location::current()) {
    int64_t offset = number - 1;
    if (offset >= window_start_ && offset < window_start_ + static_cast<int64_t>(window_.size())) {
      return static_cast<uint8_t>(window_[static_cast<size_t>(offset - window_start_)]);
    }
    return ReadRecordOutsideWindow(number, where);
  }

  // The records from `number` on that are already read into memory, maybe
  // none: lets a reader take a run of bytes at once instead of one by one.
  std::string_view BufferedFrom(int64_t number) const {
    int64_t offset = number - 1;
    if (offset < window_start_ || offset >= window_start_ + static_cast<int64_t>(window_.size())) {
      return {};
    }
    return std::string_view(window_).substr(static_cast<size_t>(offset - window_start_));
  }

  // Writes `bytes`, then `more`, as one run of records from `number` on; the
  // file grows as needed. Runs go out a buffer at a time, but near a size
  // limit or a full disk every call goes straight to the file, so a failure
  // ("Disk full") is raised by the call whose bytes do not fit. A killed
  // process may leave the last run cut.
  void WriteRecords(int64_t number, std::string_view bytes, std::string_view more = {},
                    std::source_location where = std::source_location::current()) {
    int64_t offset = number - 1;
    size_t size = bytes.size() + more.size();
    // The usual case: the next run of a file written from front to back,
    // well inside the limits, with room in the buffer.
    if (offset == pending_start_ + static_cast<int64_t>(pending_size_) &&
        offset + static_cast<int64_t>(size) <= buffered_end_) {
      Buffer(bytes);
      Buffer(more);
      pending_run_ends_.push_back(pending_size_);
      return;
    }
    WriteRecordsOutsideBuffer(number, bytes, more, where);
  }

  // Makes the write buffer fit about `expected_bytes` of records to come
  // (write_buffer_size.h); it only grows, and without a plan it is 64 KiB.
  // The buffer is made at the first write, so a plan made before it decides
  // the size of the only buffer a small file gets.
  void PlanBuffer(int64_t expected_bytes);

  // The file's size when it was opened.
  int64_t SizeAtOpen() const { return size_at_open_; }

  // Writes what is buffered and closes; raises a failed write's message.
  void Close(std::source_location where = std::source_location::current());

  // Closes without raising: what fails to reach the file is cut back to the
  // last whole run of records. For the run-time error report.
  void CloseQuietly();

 private:
  uint8_t ReadRecordOutsideWindow(int64_t number, const std::source_location& where);
  void WriteRecordsOutsideBuffer(int64_t number, std::string_view bytes, std::string_view more,
                                 const std::source_location& where);
  // Makes the write buffer, of the planned size.
  void MakeBuffer();
  void Buffer(std::string_view bytes) {
    CopyBytes(pending_.get() + pending_size_, bytes.data(), bytes.size());
    pending_size_ += bytes.size();
  }
  void Flush(const std::source_location& where);
  // Writes `bytes` at `offset`, runs of records ending at `run_ends`; on a
  // failure cuts the file back to the end of the last run written whole and
  // returns the errno value, else 0.
  int WriteRuns(int64_t offset, std::string_view bytes, const std::vector<size_t>& run_ends);
  void RefreshSafeEnd();
  // Sets buffered_end_ after a change of pending_start_, safe_end_ or the
  // buffer; none while there is no buffer.
  void RefreshBufferedEnd() {
    int64_t capacity = static_cast<int64_t>(buffer_capacity_);
    if (capacity == 0) {
      buffered_end_ = -1;
      return;
    }
    buffered_end_ = pending_start_ <= safe_end_ - capacity ? pending_start_ + capacity : safe_end_;
  }
  void FillWindow(int64_t offset, const std::source_location& where);

  int fd_ = -1;
  // Reading: a window of the file, and its end once a read came up short.
  // Never zero-filled: a small score touches only the pages it fills.
  std::unique_ptr<char[]> window_storage_;
  std::string_view window_;
  int64_t window_start_ = 0;
  int64_t known_end_ = -1;
  int64_t size_at_open_ = 0;
  // Writing: pending bytes from `pending_start_`, where each pending run
  // ends, and the offset up to which buffering is sure to fit under the
  // size limit and the free space (none for a file opened to read).
  std::unique_ptr<char[]> pending_;
  size_t buffer_capacity_ = 0;   // the size of pending_, 0 before it is made
  size_t planned_capacity_ = 0;  // the size planned for it, 0 for none
  size_t pending_size_ = 0;
  std::vector<size_t> pending_run_ends_;
  int64_t pending_start_ = 0;
  int64_t safe_end_ = -1;
  // Where a run may end and still go into the buffer: the lesser of the
  // safe end and the end of a full buffer (none for a file opened to read).
  // The pending start is never negative, so a run that starts where the
  // pending bytes end has a valid record number.
  int64_t buffered_end_ = -1;
};

}  // namespace mus
