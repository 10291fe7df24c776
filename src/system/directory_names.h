// The names in a host directory, read straight from the kernel into a
// buffer on the stack: one open, reads and a close, without the status call
// and the 32 KiB allocation of opendir. Requires Linux (getdents64).
#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace mus {

// Hands each name of `directory` (with "." and "..") to `take`, in the order
// readdir gives them, until `take` returns true. Returns 0, or the errno
// value of an open that failed; a read that fails ends the names.
int VisitDirectoryNames(const std::string& directory,
                        const std::function<bool(std::string_view name)>& take);

}  // namespace mus
