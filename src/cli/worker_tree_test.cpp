#include "cli/worker_tree.h"

#include <gtest/gtest.h>

#include <atomic>

namespace mus {
namespace {

// Every thread of the tree runs the work once, none on the caller's thread,
// however many there are: none, one, a full tree or a ragged one.
TEST(WorkerTreeTest, EveryThreadRunsTheWorkOnceOffTheCallersThread) {
  const std::thread::id caller = std::this_thread::get_id();
  for (size_t count : {0, 1, 2, 3, 6, 7, 14}) {
    std::atomic<size_t> runs{0};
    std::atomic<size_t> on_caller{0};
    const std::function<void()> work = [&] {
      ++runs;
      if (std::this_thread::get_id() == caller) ++on_caller;
    };
    WorkerTree tree(count, work);
    tree.Join();
    EXPECT_EQ(runs, count);
    EXPECT_EQ(on_caller, 0U);
  }
}

}  // namespace
}  // namespace mus
