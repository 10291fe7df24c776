#include "cli/worker_tree.h"

#include <system_error>

namespace mus {

WorkerTree::WorkerTree(size_t count, const std::function<void()>& work)
    : work_(work), threads_(count) {
  if (count > 0) Start(0);
}

void WorkerTree::Join() {
  // In slot order: a thread is joined before those it started, so their
  // slots are seen as it wrote them.
  for (std::thread& thread : threads_) {
    if (thread.joinable()) thread.join();
  }
}

void WorkerTree::Start(size_t slot) {
  try {
    threads_[slot] = std::thread([this, slot] {
      for (size_t child = 2 * slot + 1; child <= 2 * slot + 2 && child < threads_.size(); ++child) {
        Start(child);
      }
      work_();
    });
  } catch (const std::system_error&) {
    // No thread to be had: fewer threads do the work.
  }
}

}  // namespace mus
