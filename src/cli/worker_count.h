// How many threads convert the pieces of --each: as many as asked for (by
// default one a processor), but no more than there are pieces, nor than the
// free file descriptors allow (nor than kMaxWorkers), so that no good score
// fails for want of a descriptor.
// Requires getrlimit and /proc/self/fd (without it, the limit is taken whole).
#pragma once

#include <cstddef>

namespace mus {

// The descriptors one worker holds at most at once: the score, the file it
// writes, the folder that file is made in.
inline constexpr size_t kDescriptorsPerWorker = 3;
// Kept for the rest of the program: standard streams, the SoundFont,
// FluidSynth's own, the progress bar.
inline constexpr size_t kDescriptorsKept = 16;

// The most workers at all: each holds one temporary name at a time, and the
// signal handlers know of output::kMaxFilesRemovedOnSignal at once.
inline constexpr size_t kMaxWorkers = 1024;

// `requested` 0 for the default. At least 1.
size_t WorkerCount(size_t requested, size_t pieces);

// WorkerCount's arithmetic: `free_descriptors` the ones not yet open under
// the limit.
size_t WorkerCount(size_t requested, size_t pieces, size_t processors, size_t free_descriptors);

}  // namespace mus
