// Reads a file descriptor once, in large blocks, and hands out its lines:
// without the LF, and without a CR right before it or before the end.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace t2mf {

class LineReader {
 public:
  // `fd` must remain open while the reader is in use; the reader does not
  // close it.
  explicit LineReader(int fd) : fd_(fd), buffer_(kBlockSize, '\0') {}

  // Stores the next line in `line`, valid until the next call. Returns false
  // at the end of the input and when reading failed, see error_number().
  bool Next(std::string_view* line);

  // The errno of a failed read; 0 when the input ended cleanly.
  int error_number() const { return error_number_; }

 private:
  static constexpr size_t kBlockSize = size_t{1} << 18;

  // Makes room and reads one more block; false at the end or on failure.
  bool ReadBlock();
  std::string_view TakeLine(size_t end, size_t next_begin);

  int fd_;
  std::string buffer_;
  size_t begin_ = 0;    // start of the unread bytes
  size_t scanned_ = 0;  // no LF in [begin_, scanned_)
  size_t end_ = 0;      // end of the bytes read
  bool at_end_ = false;
  int error_number_ = 0;
};

}  // namespace t2mf
