#include "output/unnamed_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <string>

namespace output {

int LinkUnnamedFile(int fd, const char* path) {
  // From the descriptor, with no walk through /proc; a kernel that lets
  // only a privileged user do that says ENOENT (older ones) or EPERM.
  if (linkat(fd, "", AT_FDCWD, path, AT_EMPTY_PATH) == 0) return 0;
  if (errno != ENOENT && errno != EPERM) return -1;
  const std::string name = "/proc/self/fd/" + std::to_string(fd);
  return linkat(AT_FDCWD, name.c_str(), AT_FDCWD, path, AT_SYMLINK_FOLLOW);
}

}  // namespace output
