#include "driver/progress_bar.h"

#include <unistd.h>

#include <string>
#include <string_view>

namespace mus {

namespace {

constexpr int kBarWidth = 40;
// A bar that is shown is redrawn at most this often: a terminal need not
// take ten thousand redraws of a fast run.
constexpr auto kRedrawInterval = std::chrono::milliseconds(100);

void WriteAll(int fd, std::string_view text) {
  while (!text.empty()) {
    ssize_t n = write(fd, text.data(), text.size());
    if (n <= 0) return;  // a bar that cannot be drawn is not worth an error
    text.remove_prefix(static_cast<size_t>(n));
  }
}

}  // namespace

ProgressBar::ProgressBar(int fd, size_t total, bool enabled, std::chrono::milliseconds quiet_time)
    : fd_(fd),
      total_(total),
      enabled_(enabled && isatty(fd) == 1),
      shown_from_(std::chrono::steady_clock::now() + quiet_time) {}

void ProgressBar::Show(size_t done) {
  auto now = std::chrono::steady_clock::now();
  if (!enabled_ || total_ == 0 || now < shown_from_) return;
  if (shown_ && now - drawn_at_ < kRedrawInterval) return;
  drawn_at_ = now;
  size_t filled = done * kBarWidth / total_;
  std::string line = "\r[";
  line.append(filled, '#');
  line.append(kBarWidth - filled, '.');
  line += "] " + std::to_string(done) + "/" + std::to_string(total_) + "\x1b[K";
  WriteAll(fd_, line);
  shown_ = true;
}

void ProgressBar::Erase() {
  if (!shown_) return;
  WriteAll(fd_, "\r\x1b[K");
  shown_ = false;
}

}  // namespace mus
