// A one-line progress bar on a terminal for a run of many files: drawn only
// once the run has taken a second, redrawn in place, erased before other
// output and at the end. REQUIRES: one thread calls it.
#pragma once

#include <chrono>
#include <cstddef>

namespace mus {

class ProgressBar {
 public:
  // Draws on `fd` when `enabled` and `fd` is a terminal, once `quiet_time`
  // has passed; else does nothing.
  ProgressBar(int fd, size_t total, bool enabled,
              std::chrono::milliseconds quiet_time = std::chrono::seconds(1));
  ~ProgressBar() { Erase(); }
  ProgressBar(const ProgressBar&) = delete;
  ProgressBar& operator=(const ProgressBar&) = delete;

  // Shows `done` of the total once the quiet time has passed, redrawing a
  // shown bar at most ten times a second.
  void Show(size_t done);
  // Removes the bar from the screen, if it is shown.
  void Erase();

 private:
  int fd_;
  size_t total_;
  bool enabled_;
  bool shown_ = false;
  std::chrono::steady_clock::time_point shown_from_;
  std::chrono::steady_clock::time_point drawn_at_;
};

}  // namespace mus
