// Reads a file descriptor once, in blocks sized to the input, and hands out
// its lines: without the LF, and without a CR right before it or the end.
#pragma once

#include <cstddef>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>

namespace t2mf {

class LineReader {
 public:
  // `fd` must remain open while the reader is in use; the reader does not
  // close it.
  // A small regular file is read in small blocks into one small buffer,
  // reused, so that it touches few fresh pages; a large one, a pipe or a
  // FIFO in large blocks. The buffer is left as it comes, not zeroed.
  explicit LineReader(int fd) : LineReader(fd, BlockSizeFor(fd)) {}

  // Reads in blocks of `block_size` bytes, the buffer growing only for a
  // line longer than half a block. REQUIRES: block_size >= 2.
  LineReader(int fd, size_t block_size)
      : fd_(fd), buffer_(new char[block_size]), block_size_(block_size), capacity_(block_size) {}

  // Stores the next line in `line`, valid until the next call. Returns false
  // at the end of the input and when reading failed, see error_number().
  // Inline for a line already in the buffer, as nearly every line is.
  bool Next(std::string_view& line) { return TakeBufferedLine(line) || NextAfterReading(line); }

  // Stores every whole line buffered in `lines`, LF ends (and CRs) included,
  // reading on when there is none; valid until the next call. Returns false
  // at the end of the input and when reading failed; Next() then hands out
  // a last line that has no LF.
  bool NextLines(std::string_view& lines);

  // The errno of a failed read; 0 when the input ended cleanly.
  int error_number() const { return error_number_; }

 private:
  // The block size for reading `fd`: for a regular file, about the square
  // root of its size in pages, which weighs the fresh pages of the buffer
  // against the number of reads; else the largest.
  static size_t BlockSizeFor(int fd);

  // Hands out the line that ends at the first LF after scanned_; false when
  // the buffer holds none.
  bool TakeBufferedLine(std::string_view& line) {
    const void* newline = std::memchr(buffer_.get() + scanned_, '\n', end_ - scanned_);
    if (newline == nullptr) {
      return false;
    }
    const auto position = static_cast<size_t>(static_cast<const char*>(newline) - buffer_.get());
    line = TakeLine(position, position + 1);
    return true;
  }

  // Next() when the buffer holds no whole line: reads until it does, or
  // hands out the unterminated last line.
  bool NextAfterReading(std::string_view& line);
  // Makes room and reads one more block; false at the end or on failure.
  bool ReadBlock();

  // The line from begin_ to `end`, without a CR at its end; the next one
  // starts at `next_begin`.
  std::string_view TakeLine(size_t end, size_t next_begin) {
    std::string_view line(buffer_.get() + begin_, end - begin_);
    if (!line.empty() && line.back() == '\r') {
      line.remove_suffix(1);
    }
    begin_ = next_begin;
    scanned_ = next_begin;
    return line;
  }

  int fd_;
  std::unique_ptr<char[]> buffer_;
  size_t block_size_;
  size_t capacity_;
  size_t begin_ = 0;    // start of the unread bytes
  size_t scanned_ = 0;  // no LF in [begin_, scanned_)
  size_t end_ = 0;      // end of the bytes read
  bool at_end_ = false;
  int error_number_ = 0;
};

}  // namespace t2mf
