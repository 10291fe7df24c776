#include "console/console_output.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string>

#include "console/code_page_437.h"

namespace mus {

namespace {

// Writes all of `bytes` to standard output. A console that cannot take
// output (a closed pipe) loses it; the run goes on, since its files are what
// matters.
void WriteToStdout(const char* bytes, size_t size) {
  size_t done = 0;
  while (done < size) {
    ssize_t n = write(STDOUT_FILENO, bytes + done, size - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    done += static_cast<size_t>(n);
  }
}

bool IsPrintableAscii(char c) { return c >= 0x20 && c < 0x7F; }

}  // namespace

void ConsoleOutput::WriteText(std::string_view text) {
  if (!IsTerminal() || std::all_of(text.begin(), text.end(), IsPrintableAscii)) {
    Write(text);
    return;
  }
  std::string shown;
  for (char byte : text) shown += Cp437Utf8(static_cast<unsigned char>(byte));
  Write(shown);
}

StdoutOutput::StdoutOutput() : is_terminal_(isatty(STDOUT_FILENO) == 1) {}

StdoutOutput::~StdoutOutput() { Flush(); }

void StdoutOutput::Write(std::string_view bytes) {
  if (bytes.size() > kBufferSize - used_) {
    Flush();
    if (bytes.size() > kBufferSize) {
      WriteToStdout(bytes.data(), bytes.size());
      return;
    }
  }
  std::memcpy(buffer_ + used_, bytes.data(), bytes.size());
  used_ += bytes.size();
}

void StdoutOutput::Flush() {
  WriteToStdout(buffer_, used_);
  used_ = 0;
}

}  // namespace mus
