#include "cli/worker_count.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace mus {
namespace {

TEST(WorkerCountTest, AsAskedButNoMoreThanPiecesDescriptorsAndMemoryAllow) {
  constexpr size_t kMiB = size_t{1} << 20;
  struct Case {
    size_t requested, pieces, processors, free_descriptors, free_address_space, workers;
  } cases[] = {
      {0, 100, 8, SIZE_MAX, SIZE_MAX, 8},       // one a processor by default
      {32, 100, 8, SIZE_MAX, SIZE_MAX, 32},     // -j beyond the processors
      {32, 5, 8, SIZE_MAX, SIZE_MAX, 5},        // no idle workers
      {1024, 10000, 8, 256 - 3, SIZE_MAX, 79},  // prlimit --nofile=256: (253 - 16) / 3
      {4, 10, 8, 10, SIZE_MAX, 1},              // too few for one: still one
      {5000, 10000, 8, SIZE_MAX, SIZE_MAX, kMaxWorkers},
      // prlimit --as=500000000 with 20 MiB mapped: half of the rest, 32 MiB each.
      {1024, 10000, 8, SIZE_MAX, 500000000 - 20 * kMiB, 7},
      {4, 10, 8, SIZE_MAX, 40 * kMiB, 1},  // too little for one: still one
  };
  for (const Case& c : cases) {
    EXPECT_EQ(
        WorkerCount(c.requested, c.pieces, c.processors, c.free_descriptors, c.free_address_space),
        c.workers)
        << c.requested << " " << c.pieces << " " << c.free_descriptors << " "
        << c.free_address_space;
  }
}

}  // namespace
}  // namespace mus
