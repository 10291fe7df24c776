#include "cli/worker_count.h"

#include <dirent.h>
#include <sched.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <thread>

namespace mus {

namespace {

// The descriptors open now; 0 when they cannot be counted.
size_t OpenDescriptors() {
  DIR* folder = opendir("/proc/self/fd");
  if (folder == nullptr) return 0;
  size_t count = 0;
  while (readdir(folder) != nullptr) ++count;
  closedir(folder);
  // ".", ".." and the folder's own descriptor.
  return count > 3 ? count - 3 : 0;
}

size_t FreeDescriptors() {
  struct rlimit limit = {};
  if (getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) return SIZE_MAX;
  const size_t open = OpenDescriptors();
  return limit.rlim_cur > open ? static_cast<size_t>(limit.rlim_cur) - open : 0;
}

// The address space mapped now, from /proc/self/statm; 0 when unknown.
size_t MappedBytes() {
  FILE* statm = std::fopen("/proc/self/statm", "r");
  if (statm == nullptr) return 0;
  unsigned long pages = 0;
  const bool read = std::fscanf(statm, "%lu", &pages) == 1;
  std::fclose(statm);
  return read ? static_cast<size_t>(pages) * static_cast<size_t>(sysconf(_SC_PAGESIZE)) : 0;
}

size_t FreeAddressSpace() {
  struct rlimit limit = {};
  if (getrlimit(RLIMIT_AS, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) return SIZE_MAX;
  const size_t mapped = MappedBytes();
  return limit.rlim_cur > mapped ? static_cast<size_t>(limit.rlim_cur) - mapped : 0;
}

}  // namespace

size_t UsableProcessors() {
  cpu_set_t allowed;
  if (sched_getaffinity(0, sizeof allowed, &allowed) == 0) {
    return static_cast<size_t>(std::max(1, CPU_COUNT(&allowed)));
  }
  return std::max(1u, std::thread::hardware_concurrency());
}

size_t WorkerCount(size_t requested, size_t pieces) {
  // A number asked for needs no count of the processors.
  const size_t processors = requested > 0 ? requested : UsableProcessors();
  return WorkerCount(requested, pieces, processors, FreeDescriptors(), FreeAddressSpace());
}

size_t WorkerCount(size_t requested, size_t pieces, size_t processors, size_t free_descriptors,
                   size_t free_address_space) {
  const size_t wanted = std::min({pieces, requested > 0 ? requested : processors, kMaxWorkers});
  const size_t room = free_descriptors > kDescriptorsKept ? free_descriptors - kDescriptorsKept : 0;
  // Half the free address space is kept for the rest of the run.
  const size_t by_memory = free_address_space / 2 / kBytesPerWorker;
  return std::max<size_t>(1, std::min({wanted, room / kDescriptorsPerWorker, by_memory}));
}

}  // namespace mus
