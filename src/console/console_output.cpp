#include "console/console_output.h"

#include <cerrno>
#include <unistd.h>

namespace mus {

namespace {
constexpr size_t kBufferLimit = 1 << 16;
}

StdoutOutput::StdoutOutput() : is_terminal_(isatty(STDOUT_FILENO) == 1) {}

StdoutOutput::~StdoutOutput() { Flush(); }

void StdoutOutput::Write(std::string_view bytes) {
  buffer_.append(bytes);
  if (buffer_.size() >= kBufferLimit) Flush();
}

void StdoutOutput::Flush() {
  size_t done = 0;
  while (done < buffer_.size()) {
    ssize_t n = write(STDOUT_FILENO, buffer_.data() + done, buffer_.size() - done);
    if (n < 0 && errno == EINTR) continue;
    // A console that cannot take output (a closed pipe) loses it; the run
    // goes on, since its files are what matters.
    if (n <= 0) break;
    done += static_cast<size_t>(n);
  }
  buffer_.clear();
}

}  // namespace mus
