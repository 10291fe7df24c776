// Starts a program by its path as posix_spawn does without file actions or
// attributes, but in the child only the caught signals are set back to
// their default, where posix_spawn sets every signal (about 130 calls).
// Requires Linux (clone with a shared address space, raw signal calls).
#pragma once

#include <sys/types.h>

namespace mus {

// Starts the program at `path` with `argv` (ending in a null) and the
// process's environment. The program gets what posix_spawn gives it: caught
// signals at their default, ignored ones ignored (and the two that the C
// library keeps for itself ignored too), the signal mask of the caller, and
// no handler of the caller runs in the child before the program starts.
// Returns 0 and sets `child`, or the errno value of a start that failed
// (the program never ran; nothing is left to wait for).
int StartProgram(const char* path, char* const argv[], pid_t& child);

}  // namespace mus
