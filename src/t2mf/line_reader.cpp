/*
 * Refills the line buffer from a file descriptor. Unread bytes lie from begin_ to end_, and those
 * before scanned_ are known to hold no line end, so a long line is not searched again after each
 * read.
 */
#include "t2mf/line_reader.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace t2mf {

size_t LineReader::BlockSizeFor(int fd) {
  constexpr size_t kPage = 4096;
  constexpr size_t kSmallest = 2 * kPage;
  constexpr size_t kLargest = size_t{1} << 18;
  struct stat status {};
  if (fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
    return kLargest;
  }
  // Pages of the buffer, each a fresh page's first touch, against reads of
  // a block each: the sum is least near sqrt(pages / 6) pages a block.
  const auto pages = static_cast<size_t>(status.st_size) / kPage + 1;
  size_t block = kSmallest;
  // A file of 1 MiB has 257 pages: 2 and 4 pages a block give 24 and 96, still below 257, but 8
  // give 384, so the block is 32 KiB.
  while (block < kLargest && (block / kPage) * (block / kPage) * 6 < pages) {
    block *= 2;
  }
  return block;
}

bool LineReader::NextAfterReading(std::string_view& line) {
  for (;;) {
    scanned_ = end_;
    if (at_end_ || !ReadBlock()) {
      if (begin_ == end_ || error_number_ != 0) {
        return false;
      }
      // The last line may lack a line end.
      line = TakeLine(end_, end_);
      return true;
    }
    if (TakeBufferedLine(line)) {
      return true;
    }
  }
}

bool LineReader::NextLines(std::string_view& lines) {
  for (;;) {
    // Searching backwards finds all complete lines at once; an unfinished tail stays buffered.
    const void* last = memrchr(buffer_.get() + scanned_, '\n', end_ - scanned_);
    if (last != nullptr) {
      const auto next_begin =
          static_cast<size_t>(static_cast<const char*>(last) - buffer_.get()) + 1;
      lines = std::string_view(buffer_.get() + begin_, next_begin - begin_);
      begin_ = next_begin;
      scanned_ = next_begin;
      return true;
    }
    scanned_ = end_;
    if (at_end_ || !ReadBlock()) {
      return false;
    }
  }
}

bool LineReader::ReadBlock() {
  // Keep the unfinished line at the front; grow only for a line longer
  // than the buffer.
  if (begin_ > 0) {
    // Moves the bytes under views handed out earlier, so they must not be used after a read.
    std::memmove(buffer_.get(), buffer_.get() + begin_, end_ - begin_);
    end_ -= begin_;
    scanned_ -= begin_;
    begin_ = 0;
  }
  if (capacity_ - end_ < block_size_ / 2) {
    std::unique_ptr<char[]> larger(new char[capacity_ * 2]);
    std::memcpy(larger.get(), buffer_.get(), end_);
    buffer_ = std::move(larger);
    capacity_ *= 2;
  }
  for (;;) {
    const ssize_t count = read(fd_, buffer_.get() + end_, capacity_ - end_);
    if (count > 0) {
      end_ += static_cast<size_t>(count);
      return true;
    }
    if (count == 0) {
      at_end_ = true;
      return false;
    }
    // An interrupted read is tried again; other errors end the input.
    if (errno != EINTR) {
      error_number_ = errno;
      at_end_ = true;
      return false;
    }
  }
}

}  // namespace t2mf
