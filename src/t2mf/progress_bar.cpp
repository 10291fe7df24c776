/*
 * Draws a progress bar that is redrawn in place on one line of a file descriptor. Update() stays
 * silent for the first second and then writes only when the whole percentage changes; Erase(),
 * which the destructor also runs, blanks the line. A negative shown_percent_ means that nothing is
 * on screen.
 */
#include "t2mf/progress_bar.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace t2mf {
namespace {

constexpr auto kQuietTime = std::chrono::seconds(1);
constexpr int kBarWidth = 30;

}  // namespace

bool ProgressAllowed(int fd, bool quiet) { return !quiet && isatty(fd) == 1; }

// The start time comes from clock_, so the class must declare clock_ before start_: members are
// initialised in declaration order.
ProgressBar::ProgressBar(int fd, bool allowed, std::string label, Clock clock)
    : fd_(fd),
      allowed_(allowed),
      label_(std::move(label)),
      clock_(std::move(clock)),
      start_(clock_()) {}

ProgressBar::~ProgressBar() { Erase(); }

void ProgressBar::Update(long double fraction) {
  if (!allowed_ || clock_() - start_ < kQuietTime) {
    return;
  }
  // The cast truncates, so 0.999 still shows 99%.
  const int percent = static_cast<int>(std::clamp(fraction, 0.0L, 1.0L) * 100);
  if (percent == shown_percent_) {
    return;
  }
  shown_percent_ = percent;
  const int filled = percent * kBarWidth / 100;
  const std::string line = label_ + " [" + std::string(filled, '#') +
                           std::string(kBarWidth - filled, '-') + "] " + std::to_string(percent) +
                           "%";
  // Keeps the widest line drawn, so that Erase() also covers a longer earlier one.
  shown_width_ = std::max(shown_width_, line.size());
  Put("\r" + line);
}

void ProgressBar::Erase() {
  if (shown_percent_ < 0) {
    return;
  }
  Put("\r" + std::string(shown_width_, ' ') + "\r");
  shown_percent_ = -1;
  shown_width_ = 0;
}

void ProgressBar::Put(const std::string& text) const {
  size_t done = 0;
  while (done < text.size()) {
    const ssize_t count = write(fd_, text.data() + done, text.size() - done);
    if (count < 0 && errno == EINTR) {
      continue;
    }
    if (count <= 0) {
      return;  // a bar that cannot be drawn is no reason to fail the work
    }
    done += static_cast<size_t>(count);
  }
}

}  // namespace t2mf
