/*
 * Sleeps in poll on an inotify descriptor until the caller's condition holds or the time limit
 * runs out.
 */
#include "support/directory_events.h"

#include <poll.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <cerrno>

namespace test_support {

bool WaitForDirectory(const std::string& directory, const std::function<bool()>& done,
                      std::chrono::seconds limit) {
  const int fd = inotify_init1(IN_CLOEXEC | IN_NONBLOCK);
  // Without inotify the condition is asked once and nothing is waited for.
  if (fd < 0) return done();
  // Watched before the first look, so that no change falls between the two.
  inotify_add_watch(fd, directory.c_str(),
                    IN_CREATE | IN_MOVED_TO | IN_MOVED_FROM | IN_CLOSE_WRITE | IN_DELETE);
  const auto deadline = std::chrono::steady_clock::now() + limit;
  bool held = done();
  while (!held) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) break;
    struct pollfd changes {
      fd, POLLIN, 0
    };
    const int ready = poll(&changes, 1, static_cast<int>(left.count()));
    // A signal that interrupts poll only leads to one more look, with the time left worked out
    // anew.
    if (ready < 0 && errno != EINTR) break;
    char events[4096];
    // Empties the queue, or poll would return at once next time; the descriptor is non-blocking,
    // so read fails when nothing is left.
    while (read(fd, events, sizeof events) > 0) {
    }
    held = done();
  }
  close(fd);
  return held;
}

}  // namespace test_support
