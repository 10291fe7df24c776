// A thread that takes blocks of samples off the synthesizer's hands, so
// that measuring and keeping them runs beside the synthesis rather than
// after it. Blocks are worked on in the order given. Requires threads.
#pragma once

#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

#include "output/status.h"
#include "previews/sound_renderer.h"

namespace previews {

class SoundBlockWorker {
 public:
  // Starts the thread, which calls `work` for every block given.
  explicit SoundBlockWorker(SoundBlock work);
  // Finishes, dropping any failure not yet taken.
  ~SoundBlockWorker();
  SoundBlockWorker(const SoundBlockWorker&) = delete;
  SoundBlockWorker& operator=(const SoundBlockWorker&) = delete;

  // Hands over a copy of `frames` frames; waits while many are queued.
  // Returns the first failure of `work` so far, so that the caller stops.
  output::Status Give(const float* samples, size_t frames);
  // Waits until every block given has been worked on; the first failure.
  output::Status Finish();

 private:
  void Work();

  SoundBlock work_;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<std::vector<float>> queued_;  // guarded by mutex_, like the two below
  bool finishing_ = false;
  output::Status failure_;
  std::thread thread_;
};

}  // namespace previews
