/*
 * Runs a callback over stereo blocks on one thread, fed through a bounded queue. Give() copies a
 * block in and waits while the queue is full; Work() takes blocks from the front and keeps the
 * first failure, which later calls return. One condition variable serves both sides.
 */
#include "previews/sound_block_worker.h"

#include <utility>

namespace previews {
namespace {

// Enough to ride out the unevenness of either side; a few megabytes.
constexpr size_t kMostQueued = 16;

}  // namespace

SoundBlockWorker::SoundBlockWorker(SoundBlock work)
    : work_(std::move(work)), thread_([this] { Work(); }) {}

SoundBlockWorker::~SoundBlockWorker() { (void)Finish(); }

void SoundBlockWorker::Work() {
  std::unique_lock<std::mutex> lock(mutex_);
  for (;;) {
    changed_.wait(lock, [this] { return !queued_.empty() || finishing_; });
    // Reached with an empty queue only when finishing, so blocks still queued at that point are
    // worked on first.
    if (queued_.empty()) return;
    std::vector<float> block = std::move(queued_.front());
    queued_.pop_front();
    const bool failed = !failure_.ok();
    lock.unlock();
    changed_.notify_all();
    // After a failure blocks are still taken but not worked on, so that a waiting Give() gets its
    // room.
    output::Status status = failed ? output::Status() : work_(block.data(), block.size() / 2);
    lock.lock();
    if (failure_.ok() && !status.ok()) failure_ = std::move(status);
  }
}

output::Status SoundBlockWorker::Give(const float* samples, size_t frames) {
  std::vector<float> block(samples, samples + frames * 2);
  std::unique_lock<std::mutex> lock(mutex_);
  changed_.wait(lock, [this] { return queued_.size() < kMostQueued; });
  queued_.push_back(std::move(block));
  lock.unlock();
  changed_.notify_all();
  std::lock_guard<std::mutex> guard(mutex_);
  return failure_;
}

output::Status SoundBlockWorker::Finish() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    finishing_ = true;
  }
  changed_.notify_all();
  if (thread_.joinable()) thread_.join();
  return failure_;
}

}  // namespace previews
