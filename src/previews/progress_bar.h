// A progress bar on a terminal for work that may take a while, used by both
// programs: it appears only once the work has run for a second, redraws
// when what it shows changes (at most ten times a second), and is erased at
// the end. Requires a file descriptor to draw on and one thread to call it.
#pragma once

#include <chrono>
#include <cstddef>
#include <functional>
#include <string>

namespace previews {

// Whether a bar may be drawn on `fd`: never when quiet, never on anything
// but a terminal (a log file or a pipe gets no control characters).
bool ProgressAllowed(int fd, bool quiet);

class ProgressBar {
 public:
  using Clock = std::function<std::chrono::steady_clock::time_point()>;

  // `allowed` as ProgressAllowed() tells; `label` goes in front of the bar.
  ProgressBar(int fd, bool allowed, std::string label,
              Clock clock = std::chrono::steady_clock::now);
  // Erases the bar when it is shown.
  ~ProgressBar();
  ProgressBar(const ProgressBar&) = delete;
  ProgressBar& operator=(const ProgressBar&) = delete;

  // Tells how much of the work is done, 0 to 1: shown as a percentage.
  void Update(long double fraction);
  // Tells that `done` of `total` items are done: shown as "done/total".
  void Update(size_t done, size_t total);
  // Removes the bar from the line, leaving the cursor where it began; shown
  // again by the next update.
  void Erase();

 private:
  void Draw(long double fraction, const std::string& figure);
  void Put(const std::string& text) const;

  int fd_;
  bool allowed_;
  std::string label_;
  Clock clock_;
  std::chrono::steady_clock::time_point start_;
  std::chrono::steady_clock::time_point drawn_at_;
  std::string shown_;  // empty: nothing on the screen
  size_t shown_width_ = 0;
};

}  // namespace previews
