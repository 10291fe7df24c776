#include "cli/worker_count.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace mus {
namespace {

TEST(WorkerCountTest, AsAskedButNoMoreThanPiecesAndDescriptorsAllow) {
  struct Case {
    size_t requested, pieces, processors, free_descriptors, workers;
  } cases[] = {
      {0, 100, 8, SIZE_MAX, 8},       // one a processor by default
      {32, 100, 8, SIZE_MAX, 32},     // -j beyond the processors
      {32, 5, 8, SIZE_MAX, 5},        // no idle workers
      {1024, 10000, 8, 256 - 3, 79},  // prlimit --nofile=256: (253 - 16) / 3
      {4, 10, 8, 10, 1},              // too few for one: still one
      {5000, 10000, 8, SIZE_MAX, kMaxWorkers},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(WorkerCount(c.requested, c.pieces, c.processors, c.free_descriptors), c.workers)
        << c.requested << " " << c.pieces << " " << c.free_descriptors;
  }
}

}  // namespace
}  // namespace mus
