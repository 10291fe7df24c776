// Where the console's bytes go: standard output in the program, a string in
// tests. The console itself keeps the 80-column cursor model; a sink stores
// or sends bytes, says whether it is a terminal, and on a terminal shows
// text in code page 437 (code_page_437.h).
#pragma once

#include <string>
#include <string_view>

namespace mus {

class ConsoleOutput {
 public:
  virtual ~ConsoleOutput() = default;
  // Sends `bytes` as they are: line ends, control sequences, the beep.
  virtual void Write(std::string_view bytes) = 0;
  // Sends text to be shown. On a terminal every byte appears as its code
  // page 437 character in UTF-8, one column each, control bytes as their
  // glyphs, so that no byte of a file reaches the terminal raw; anywhere
  // else the bytes go as they are.
  void WriteText(std::string_view text);
  // Sends everything written so far; called before an answer is read,
  // before a child program runs and at the end of the run.
  virtual void Flush() = 0;
  virtual bool IsTerminal() const = 0;
};

// Standard output (file descriptor 1), buffered until Flush or a full buffer.
class StdoutOutput : public ConsoleOutput {
 public:
  StdoutOutput();
  ~StdoutOutput() override;
  void Write(std::string_view bytes) override;
  void Flush() override;
  bool IsTerminal() const override { return is_terminal_; }

 private:
  static constexpr size_t kBufferSize = 1 << 16;
  char buffer_[kBufferSize];
  size_t used_ = 0;
  bool is_terminal_;
};

// Collects the bytes in memory, for tests.
class StringOutput : public ConsoleOutput {
 public:
  explicit StringOutput(bool is_terminal = false) : is_terminal_(is_terminal) {}
  void Write(std::string_view bytes) override { text_.append(bytes); }
  void Flush() override {}
  bool IsTerminal() const override { return is_terminal_; }
  const std::string& text() const { return text_; }

 private:
  std::string text_;
  bool is_terminal_;
};

}  // namespace mus
