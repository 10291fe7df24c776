// Where the console's bytes go: standard output in the program, a string in
// tests. The console itself keeps the 80-column cursor model; the output
// keeps bytes in a buffer until Flush, says whether it is a terminal, and on
// a terminal shows text in code page 437 (code_page_437.h).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "runtime/copy_bytes.h"
#include "runtime/write_buffer_size.h"

namespace mus {

class ConsoleOutput {
 public:
  virtual ~ConsoleOutput() = default;
  ConsoleOutput(const ConsoleOutput&) = delete;
  ConsoleOutput& operator=(const ConsoleOutput&) = delete;

  // Sends `bytes` as they are: line ends, control sequences, the beep.
  void Write(std::string_view bytes) {
    if (bytes.size() > buffer_size_ - used_) {
      WriteOutsideBuffer(bytes);
      return;
    }
    CopyBytes(buffer_.get() + used_, bytes.data(), bytes.size());
    used_ += bytes.size();
  }
  // Sends text to be shown. On a terminal every byte appears as its code
  // page 437 character in UTF-8, one column each, control bytes as their
  // glyphs, so that no byte of a file reaches the terminal raw; anywhere
  // else the bytes go as they are.
  void WriteText(std::string_view text) {
    if (is_terminal_) {
      WriteShownOnTerminal(text);
    } else {
      Write(text);
    }
  }
  // Sends everything written so far; called before an answer is read,
  // before a child program runs and at the end of the run.
  void Flush() {
    if (used_ == 0) return;
    size_t size = used_;
    used_ = 0;
    Send(std::string_view(buffer_.get(), size));
  }
  bool IsTerminal() const { return is_terminal_; }

  // Room in the buffer for `size` bytes of text, the buffer sent first when
  // they would not fit after what it holds; null where text must go through
  // WriteText (a terminal, or more than the buffer holds). What is put there
  // counts as written once EndText is called with its end.
  char* TextRoom(size_t size) {
    if (is_terminal_ || size > buffer_size_) return nullptr;
    if (size > buffer_size_ - used_) return RoomAfterFlush();
    return buffer_.get() + used_;
  }
  void EndText(const char* end) { used_ = static_cast<size_t>(end - buffer_.get()); }

  // Makes the buffer fit about `expected_bytes` of output to come
  // (write_buffer_size.h); it only grows, and an output that sends every
  // write at once stays so.
  void PlanBuffer(int64_t expected_bytes);

 protected:
  // Keeps up to `buffer_size` bytes before it sends them; 0 sends every
  // write at once.
  ConsoleOutput(bool is_terminal, size_t buffer_size);
  // Takes the bytes, in the order they were written.
  virtual void Send(std::string_view bytes) = 0;

 private:
  void WriteOutsideBuffer(std::string_view bytes);
  // TextRoom once the buffer is full: out of line, being rare, so that the
  // text shown in the buffer sets up no frame for the sending.
  [[gnu::noinline]] char* RoomAfterFlush();
  void WriteShownOnTerminal(std::string_view text);

  bool is_terminal_;
  size_t buffer_size_;
  std::unique_ptr<char[]> buffer_;
  size_t used_ = 0;
};

// Standard output (file descriptor 1), buffered 64 KiB at a time unless
// told otherwise.
class StdoutOutput : public ConsoleOutput {
 public:
  explicit StdoutOutput(size_t buffer_size = kLargestWriteBuffer);
  ~StdoutOutput() override;

 private:
  void Send(std::string_view bytes) override;
};

// Collects the bytes in memory, for tests.
class StringOutput : public ConsoleOutput {
 public:
  explicit StringOutput(bool is_terminal = false) : ConsoleOutput(is_terminal, 0) {}
  const std::string& text() const { return text_; }

 private:
  void Send(std::string_view bytes) override { text_.append(bytes); }
  std::string text_;
};

}  // namespace mus
