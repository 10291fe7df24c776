#include "system/directory_names.h"

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstring>

namespace mus {

namespace {

// As much as opendir reads at a time; the kernel fills only what a small
// directory needs, so a lookup touches one page of it.
constexpr size_t kNamesBufferSize = 32768;

// Hands the names of one buffer of entries to `take`; true once it took one.
bool VisitEntries(const char* entries, size_t size,
                  const std::function<bool(std::string_view)>& take) {
  size_t at = 0;
  while (at < size) {
    dirent64 entry_head;
    std::memcpy(&entry_head, entries + at, offsetof(dirent64, d_name));
    const char* name = entries + at + offsetof(dirent64, d_name);
    // An entry without an inode is a removed one, which readdir skips.
    if (entry_head.d_ino != 0 && take(std::string_view(name, std::strlen(name)))) return true;
    at += entry_head.d_reclen;
  }
  return false;
}

}  // namespace

int VisitDirectoryNames(const std::string& directory,
                        const std::function<bool(std::string_view name)>& take) {
  int fd = open(directory.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_DIRECTORY);
  if (fd < 0) return errno;
  alignas(dirent64) char entries[kNamesBufferSize];
  for (;;) {
    ssize_t n = getdents64(fd, entries, sizeof entries);
    if (n <= 0 || VisitEntries(entries, static_cast<size_t>(n), take)) break;
  }
  close(fd);
  return 0;
}

}  // namespace mus
