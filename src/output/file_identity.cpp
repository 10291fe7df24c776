/*
 * Resolves a path to the file it leads to, or to the place where that file would be made.
 * IdentityOf looks at the path itself first and turns to FollowLinks only for a link whose end
 * cannot be reached with stat.
 */
#include "output/file_identity.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>

namespace output {
namespace {

// As many links as the kernel follows in one path before it gives ELOOP.
constexpr int kMaxLinks = 40;

size_t BaseStart(const std::string& path) {
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? 0 : slash + 1;
}

}  // namespace

bool FollowLinks(const std::string& path, std::string& target) {
  target = path;
  for (int links = 0; links <= kMaxLinks; ++links) {
    struct stat status = {};
    // A missing file ends the chain too, and `target` then holds the path it would have.
    if (lstat(target.c_str(), &status) != 0 || !S_ISLNK(status.st_mode)) {
      return true;
    }
    char link[PATH_MAX];
    const ssize_t size = readlink(target.c_str(), link, sizeof(link));
    // A full buffer may hold a link text cut short, so `target` stays at the link itself.
    if (size < 0 || static_cast<size_t>(size) == sizeof(link)) {
      return true;
    }
    const std::string to(link, static_cast<size_t>(size));
    // A relative link counts from the folder of the link: "a/b" pointing to "../c" gives "a/../c".
    target = to.starts_with('/') ? to : target.substr(0, BaseStart(target)).append(to);
  }
  errno = ELOOP;
  return false;
}

// A new name costs one failed lstat; only a link is looked at again.
FileIdentity IdentityOf(const std::string& path) {
  FileIdentity identity;
  struct stat status = {};
  if (path == "-") {
    identity.exists = fstat(STDOUT_FILENO, &status) == 0;
  } else if (lstat(path.c_str(), &status) == 0) {
    identity.exists = !S_ISLNK(status.st_mode) || stat(path.c_str(), &status) == 0;
  } else {
    // Other errors, such as a folder that may not be searched, leave both `exists` and `free`
    // false.
    identity.free = errno == ENOENT;
  }
  if (identity.exists) {
    identity.device = S_ISCHR(status.st_mode);
    identity.device_number = status.st_dev;
    identity.inode = status.st_ino;
  } else if (!S_ISLNK(status.st_mode) || !FollowLinks(path, identity.target)) {
    identity.target = path;
  }
  return identity;
}

}  // namespace output
