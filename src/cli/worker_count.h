// How many threads convert the pieces of --each: as many as asked for (by
// default one for each processor the process may run on), but no more than
// there are pieces, nor than the free file descriptors and address space
// allow (nor than kMaxWorkers), so that no good score fails for want of a
// descriptor or of memory. Requires getrlimit, sched_getaffinity and
// /proc/self (without it, the limits are taken whole).
#pragma once

#include <cstddef>
#include <cstdint>

namespace mus {

// The descriptors one worker holds at most at once: the score, the file it
// writes, the folder that file is made in.
inline constexpr size_t kDescriptorsPerWorker = 3;
// Kept for the rest of the program: standard streams, the SoundFont,
// FluidSynth's own, the progress bar.
inline constexpr size_t kDescriptorsKept = 16;

// The address space one worker may take: its stack, and room for the pieces
// it converts and the files it writes.
inline constexpr size_t kBytesPerWorker = size_t{32} << 20;

// The most workers at all: each holds one temporary name at a time, and the
// signal handlers know of output::kMaxFilesRemovedOnSignal at once.
inline constexpr size_t kMaxWorkers = 1024;

// The processors this process may run on: fewer than the machine has when
// it is pinned (taskset), and more threads than those only wait. At least 1.
size_t UsableProcessors();

// `requested` 0 for the default. At least 1.
size_t WorkerCount(size_t requested, size_t pieces);

// WorkerCount's arithmetic: `free_descriptors` the ones not yet open under
// the limit, `free_address_space` the bytes not yet mapped under its limit.
size_t WorkerCount(size_t requested, size_t pieces, size_t processors, size_t free_descriptors,
                   size_t free_address_space = SIZE_MAX);

}  // namespace mus
