#include "cli/worker_count.h"

#include <dirent.h>
#include <sys/resource.h>

#include <algorithm>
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

}  // namespace

size_t WorkerCount(size_t requested, size_t pieces) {
  return WorkerCount(requested, pieces, std::max(1u, std::thread::hardware_concurrency()),
                     FreeDescriptors());
}

size_t WorkerCount(size_t requested, size_t pieces, size_t processors, size_t free_descriptors) {
  const size_t wanted = std::min({pieces, requested > 0 ? requested : processors, kMaxWorkers});
  const size_t room = free_descriptors > kDescriptorsKept ? free_descriptors - kDescriptorsKept : 0;
  return std::max<size_t>(1, std::min(wanted, room / kDescriptorsPerWorker));
}

}  // namespace mus
