#include "previews/progress_bar.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace previews {
namespace {

constexpr auto kQuietTime = std::chrono::seconds(1);
// A shown bar is redrawn at most this often: a terminal need not take ten
// thousand redraws of a fast run of many files.
constexpr auto kRedrawInterval = std::chrono::milliseconds(100);
constexpr int kBarWidth = 30;

}  // namespace

bool ProgressAllowed(int fd, bool quiet) { return !quiet && isatty(fd) == 1; }

ProgressBar::ProgressBar(int fd, bool allowed, std::string label, Clock clock)
    : fd_(fd),
      allowed_(allowed),
      label_(std::move(label)),
      clock_(std::move(clock)),
      start_(clock_()) {}

ProgressBar::~ProgressBar() { Erase(); }

void ProgressBar::Update(long double fraction) {
  const int percent = static_cast<int>(std::clamp(fraction, 0.0L, 1.0L) * 100);
  Draw(percent / 100.0L, std::to_string(percent) + "%");
}

void ProgressBar::Update(size_t done, size_t total) {
  if (total == 0) {
    return;
  }
  Draw(static_cast<long double>(done) / total, std::to_string(done) + "/" + std::to_string(total));
}

void ProgressBar::Draw(long double fraction, const std::string& figure) {
  if (!allowed_) {
    return;
  }
  const auto now = clock_();
  if (now - start_ < kQuietTime || (!shown_.empty() && now - drawn_at_ < kRedrawInterval)) {
    return;
  }
  const auto filled = static_cast<int>(std::clamp(fraction, 0.0L, 1.0L) * kBarWidth);
  const std::string line = label_ + " [" + std::string(filled, '#') +
                           std::string(kBarWidth - filled, '-') + "] " + figure;
  if (line == shown_) {
    return;
  }
  // A line shorter than one shown before is padded over the old one's end.
  shown_width_ = std::max(shown_width_, line.size());
  Put("\r" + line + std::string(shown_width_ - line.size(), ' '));
  shown_ = line;
  drawn_at_ = now;
}

void ProgressBar::Erase() {
  if (shown_.empty()) {
    return;
  }
  Put("\r" + std::string(shown_width_, ' ') + "\r");
  shown_.clear();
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

}  // namespace previews
