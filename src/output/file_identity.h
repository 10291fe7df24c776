// Which file a path leads to, links followed: for the writer, where a
// replaced file goes; for a run's plan, whether an output would be one of its
// inputs or another output. Requires POSIX lstat, stat and readlink.
#pragma once

#include <sys/types.h>

#include <string>

namespace output {

// `path` with the symbolic links at its end followed as far as they lead; a
// link to nothing gives the path the file it names would have. False with
// errno ELOOP for a chain of links that does not end.
bool FollowLinks(const std::string& path, std::string& target);

// What stands at a path, links followed.
struct FileIdentity {
  bool exists = false;  // false: nothing is there (yet)
  // Nothing at all at the path, not even a link: a new file made there
  // needs no second look.
  bool free = false;
  bool device = false;  // a character device (/dev/null): harmless to share
  dev_t device_number = 0;
  ino_t inode = 0;
  // For a file that is not there: the path the links at its end lead to,
  // where the file would be made.
  std::string target;

  // Whether both are the same file that is there.
  bool SameFileAs(const FileIdentity& other) const {
    return exists && other.exists && device_number == other.device_number && inode == other.inode;
  }
};

// The identity of `path`; "-" is standard output's file.
FileIdentity IdentityOf(const std::string& path);

}  // namespace output
