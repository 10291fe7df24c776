#include "driver/progress_bar.h"

#include <unistd.h>

#include <string>
#include <string_view>

namespace mus {

namespace {

constexpr int kBarWidth = 40;
constexpr auto kQuietTime = std::chrono::seconds(1);

void WriteAll(int fd, std::string_view text) {
  while (!text.empty()) {
    ssize_t n = write(fd, text.data(), text.size());
    if (n <= 0) return;  // a bar that cannot be drawn is not worth an error
    text.remove_prefix(static_cast<size_t>(n));
  }
}

}  // namespace

ProgressBar::ProgressBar(int fd, size_t total, bool enabled)
    : fd_(fd),
      total_(total),
      enabled_(enabled && isatty(fd) == 1),
      start_(std::chrono::steady_clock::now()) {}

void ProgressBar::Show(size_t done) {
  if (!enabled_ || total_ == 0 || std::chrono::steady_clock::now() - start_ < kQuietTime) return;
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
