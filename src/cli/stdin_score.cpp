#include "cli/stdin_score.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "cli/interrupt.h"
#include "system/host_score_file.h"

namespace mus {

namespace {

// The file in memory that holds standard input's bytes; -1 until taken.
// Standard input is the process's one, so its copy is too.
int g_standard_input_copy = -1;

// Waits until `fd` can be read. Unlike a read, a wait is never restarted
// after a signal, so Ctrl+C stops a run that waits for typed input.
bool WaitToRead(int fd) {
  pollfd wanted{fd, POLLIN, 0};
  while (poll(&wanted, 1, -1) < 0) {
    if (errno != EINTR || InterruptSignal() != 0) return false;
  }
  return true;
}

// Copies `from` to its end into `to`; false with errno set when a read or
// a write fails or a signal interrupts.
bool CopyToEnd(int from, int to) {
  char buffer[1 << 16];
  for (;;) {
    if (!WaitToRead(from)) return false;
    ssize_t got = read(from, buffer, sizeof buffer);
    if (got == 0) return true;
    if (got < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    for (ssize_t put = 0; put < got;) {
      ssize_t n = write(to, buffer + put, static_cast<size_t>(got - put));
      if (n < 0 && errno != EINTR) return false;
      if (n > 0) put += n;
    }
  }
}

}  // namespace

output::Status TakeStandardInput() {
  // A closed standard input would otherwise be the copy's own number.
  if (fcntl(STDIN_FILENO, F_GETFD) < 0) {
    return output::Status::Failure(std::string("cannot read standard input: ") +
                                   std::strerror(errno));
  }
  int copy = memfd_create("mus-stdin", MFD_CLOEXEC);
  if (copy < 0) {
    return output::Status::Failure(std::string("cannot keep standard input: ") +
                                   std::strerror(errno));
  }
  if (!CopyToEnd(STDIN_FILENO, copy)) {
    const int error = errno;
    close(copy);
    return output::Status::Failure(std::string("cannot read standard input: ") +
                                   std::strerror(error));
  }
  g_standard_input_copy = copy;
  return {};
}

std::unique_ptr<RecordFile> OpenScore(const std::string& score_path) {
  if (!IsStandardInput(score_path)) return OpenHostScoreFile(score_path);
  // Opened anew through /proc, the copy reads from its start every time.
  const std::string copy_path = "/proc/self/fd/" + std::to_string(g_standard_input_copy);
  return std::make_unique<RecordFile>(copy_path, RecordFile::Mode::kReadExisting);
}

}  // namespace mus
