/*
 * Checks the exact bytes that a progress bar writes. The bar draws on one end of a pseudo-terminal
 * and Drawn empties the other, so each expectation covers just what came since the last one. Quiet
 * times of zero or an hour keep the clock out of the result.
 */
#include "driver/progress_bar.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <pty.h>
#include <unistd.h>

#include <string>

namespace mus {
namespace {

// A pseudo-terminal: the bar draws on its terminal side, the test reads
// the other.
class PtyPair {
 public:
  PtyPair() {
    if (openpty(&controller_, &terminal_, nullptr, nullptr, nullptr) != 0) std::abort();
    // Without this, read would block once the bytes run out, and the loop in Drawn would not end.
    fcntl(controller_, F_SETFL, O_NONBLOCK);
  }
  ~PtyPair() {
    close(controller_);
    close(terminal_);
  }
  int terminal() const { return terminal_; }
  std::string Drawn() const {
    std::string bytes;
    char buffer[256];
    for (ssize_t n; (n = read(controller_, buffer, sizeof buffer)) > 0;) bytes.append(buffer, n);
    return bytes;
  }

 private:
  int controller_ = -1;
  int terminal_ = -1;
};

TEST(ProgressBarTest, DrawsInPlaceAndErasesOnATerminalOnly) {
  PtyPair pty;
  {
    ProgressBar bar(pty.terminal(), 4, true, std::chrono::milliseconds(0));
    bar.Show(1);
    // 1 of 4 fills 1 * 40 / 4 = 10 of the 40 places.
    EXPECT_EQ(pty.Drawn(), "\r[##########..............................] 1/4\x1b[K");
    bar.Erase();
    EXPECT_EQ(pty.Drawn(), "\r\x1b[K");
    bar.Erase();  // not shown: nothing to erase
    // Drawn at once, as the redraw limit holds only while a bar is shown.
    bar.Show(4);
  }  // erased at the end
  EXPECT_EQ(pty.Drawn(), "\r[########################################] 4/4\x1b[K\r\x1b[K");
  {
    ProgressBar quiet(pty.terminal(), 4, false, std::chrono::milliseconds(0));
    quiet.Show(2);
    ProgressBar early(pty.terminal(), 4, true, std::chrono::hours(1));
    early.Show(2);
  }
  EXPECT_EQ(pty.Drawn(), "");
  int pipe_ends[2];
  ASSERT_EQ(pipe(pipe_ends), 0);
  {
    ProgressBar not_a_terminal(pipe_ends[1], 4, true, std::chrono::milliseconds(0));
    not_a_terminal.Show(2);
  }
  // With no writer left, read returns 0 only if the pipe is empty.
  close(pipe_ends[1]);
  char byte;
  EXPECT_EQ(read(pipe_ends[0], &byte, 1), 0);
  close(pipe_ends[0]);
}

}  // namespace
}  // namespace mus
