// Threads that all run one piece of work, started as a tree: each new
// thread starts up to two more before it works, so that the last starts
// after a few thread starts rather than all of them, and the thread that
// asked for them is free at once. Requires the standard threads.
#pragma once

#include <cstddef>
#include <functional>
#include <thread>
#include <vector>

namespace mus {

class WorkerTree {
 public:
  // Starts `count` threads that each run `work`, which must outlive them.
  // A thread that cannot be started is left out, with the threads it
  // would have started: the others, or the caller, do the work.
  WorkerTree(size_t count, const std::function<void()>& work);
  WorkerTree(const WorkerTree&) = delete;
  WorkerTree& operator=(const WorkerTree&) = delete;
  ~WorkerTree() { Join(); }

  // Waits until every thread started has run its work.
  void Join();

 private:
  void Start(size_t slot);

  const std::function<void()>& work_;
  // Slot k starts slots 2k + 1 and 2k + 2, each written by its starter
  // only, before that one works.
  std::vector<std::thread> threads_;
};

}  // namespace mus
