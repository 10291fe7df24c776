// Gives a file made without a name (open with O_TMPFILE) a name, the one
// way that works here: from its descriptor where the kernel lets its
// opener, else through /proc/self/fd. Requires Linux.
#pragma once

namespace output {

// Links the unnamed file open at `fd` as `path`; 0, or -1 with errno set
// (EEXIST: something is at `path` already).
int LinkUnnamedFile(int fd, const char* path);

}  // namespace output
