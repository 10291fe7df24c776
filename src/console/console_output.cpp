/*
 * Buffers console output on its way to standard output. Bytes that bypass the buffer go out after
 * what it already holds, which keeps their order. Terminal text is turned from code page 437 into
 * UTF-8 first.
 */
#include "console/console_output.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string>

#include "console/code_page_437.h"
#include "runtime/write_all.h"
#include "runtime/write_buffer_size.h"

namespace mus {

namespace {

// Writes all of `bytes` to standard output. A console that cannot take
// output (a closed pipe) loses it; the run goes on, since its files are what
// matters.
void WriteToStdout(const char* bytes, size_t size) {
  WriteAll(STDOUT_FILENO, std::string_view(bytes, size));
}

// Bytes from 0x80 up fail whether char is signed (they are negative) or unsigned.
bool IsPrintableAscii(char c) { return c >= 0x20 && c < 0x7F; }

}  // namespace

ConsoleOutput::ConsoleOutput(bool is_terminal, size_t buffer_size)
    : is_terminal_(is_terminal),
      buffer_size_(buffer_size),
      buffer_(buffer_size == 0 ? nullptr : std::make_unique_for_overwrite<char[]>(buffer_size)) {}

void ConsoleOutput::WriteOutsideBuffer(std::string_view bytes) {
  Flush();
  // With a buffer size of 0, any non-empty write is sent directly.
  if (bytes.size() > buffer_size_) {
    Send(bytes);
    return;
  }
  std::memcpy(buffer_.get(), bytes.data(), bytes.size());
  used_ = bytes.size();
}

void ConsoleOutput::PlanBuffer(int64_t expected_bytes) {
  size_t size = WriteBufferSizeFor(expected_bytes);
  // The buffer never shrinks, and an unbuffered output stays unbuffered.
  if (buffer_size_ == 0 || size <= buffer_size_) return;
  std::unique_ptr<char[]> larger = std::make_unique_for_overwrite<char[]>(size);
  std::memcpy(larger.get(), buffer_.get(), used_);
  buffer_ = std::move(larger);
  buffer_size_ = size;
}

// Null when there is no buffer.
char* ConsoleOutput::RoomAfterFlush() {
  Flush();
  return buffer_.get();
}

void ConsoleOutput::WriteShownOnTerminal(std::string_view text) {
  if (std::all_of(text.begin(), text.end(), IsPrintableAscii)) {
    Write(text);
    return;
  }
  std::string shown;
  // A line end must not come this way: 0x0A would turn into the glyph ◙.
  for (char byte : text) shown += Cp437Utf8(static_cast<unsigned char>(byte));
  Write(shown);
}

StdoutOutput::StdoutOutput(size_t buffer_size)
    : ConsoleOutput(isatty(STDOUT_FILENO) == 1, buffer_size) {}

// Flushed here because the base destructor can no longer reach this class's Send.
StdoutOutput::~StdoutOutput() { Flush(); }

void StdoutOutput::Send(std::string_view bytes) { WriteToStdout(bytes.data(), bytes.size()); }

}  // namespace mus
