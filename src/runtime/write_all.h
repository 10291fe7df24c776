// Writing a whole text to a file descriptor with plain write calls, for the
// programs' direct output where no stream is set up. Requires POSIX.
#pragma once

#include <unistd.h>

#include <cerrno>
#include <string_view>

namespace mus {

// Writes all of `bytes` to `fd`, going on after an interrupted or short
// write. Returns 0, or the errno value of the write that failed (EIO for one
// that wrote nothing).
inline int WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t written = write(fd, bytes.data(), bytes.size());
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return written < 0 ? errno : EIO;
    bytes.remove_prefix(static_cast<size_t>(written));
  }
  return 0;
}

}  // namespace mus
