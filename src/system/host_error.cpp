/*
 * Folds the host's many errno values into a few fixed messages by a plain switch.
 */
#include "system/host_error.h"

#include <cerrno>

namespace mus {

std::string HostErrorMessage(int error, bool opening) {
  switch (error) {
    case ENOENT:
    case ENOTDIR:
      return "Path not found";
    case EACCES:
    case EPERM:
    case EROFS:
      return "Permission denied";
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
      return "Disk full";
    case EMFILE:
    case ENFILE:
      return "Too many files";
    case EIO:
      return "Device I/O error";
    default:
      // An unlisted value such as EINVAL gives "Path/File access error" from an open and "Device
      // I/O error" from a read or write.
      return opening ? "Path/File access error" : "Device I/O error";
  }
}

}  // namespace mus
