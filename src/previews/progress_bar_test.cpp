#include "previews/progress_bar.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

namespace previews {
namespace {

using std::chrono::milliseconds;

// What the bar wrote, read from the other end of a pipe.
class Screen {
 public:
  Screen() { EXPECT_EQ(pipe2(fds_, O_NONBLOCK), 0); }
  ~Screen() {
    close(fds_[0]);
    close(fds_[1]);
  }
  int fd() const { return fds_[1]; }
  std::string Take() {
    std::string text;
    char block[256];
    ssize_t count;
    while ((count = read(fds_[0], block, sizeof(block))) > 0) {
      text.append(block, static_cast<size_t>(count));
    }
    return text;
  }

 private:
  int fds_[2];
};

TEST(ProgressBarTest, AppearsAfterASecondRedrawsOnChangeAndIsErased) {
  Screen screen;
  std::chrono::steady_clock::time_point now;
  {
    ProgressBar bar(screen.fd(), true, "rendering", [&] { return now; });
    now += milliseconds(999);
    bar.Update(0.5);
    EXPECT_EQ(screen.Take(), "");
    now += milliseconds(1);
    bar.Update(0.5);
    EXPECT_EQ(screen.Take(), "\rrendering [###############---------------] 50%");
    now += milliseconds(100);
    bar.Update(0.504);
    EXPECT_EQ(screen.Take(), "");
    bar.Update(2);
    EXPECT_EQ(screen.Take(), "\rrendering [##############################] 100%");
  }
  EXPECT_EQ(screen.Take(), "\r" + std::string(47, ' ') + "\r");
}

TEST(ProgressBarTest, CountsRedrawTenTimesASecondAtMostAndReturnAfterAnErase) {
  Screen screen;
  std::chrono::steady_clock::time_point now;
  ProgressBar bar(screen.fd(), true, "converting", [&] { return now; });
  now += milliseconds(1000);
  bar.Update(size_t{9}, size_t{10});
  EXPECT_EQ(screen.Take(), "\rconverting [###########################---] 9/10");
  now += milliseconds(99);
  bar.Update(size_t{10}, size_t{10});
  EXPECT_EQ(screen.Take(), "");  // too soon after the last drawing
  now += milliseconds(1);
  bar.Update(size_t{10}, size_t{10});
  EXPECT_EQ(screen.Take(), "\rconverting [##############################] 10/10");
  bar.Erase();  // before a line of other output
  EXPECT_EQ(screen.Take(), "\r" + std::string(49, ' ') + "\r");
  bar.Update(size_t{10}, size_t{10});  // back at once
  EXPECT_EQ(screen.Take(), "\rconverting [##############################] 10/10");
  now += milliseconds(100);
  bar.Update(size_t{3}, size_t{4});  // padded over the end of the longer line
  EXPECT_EQ(screen.Take(), "\rconverting [######################--------] 3/4  ");
  bar.Update(size_t{1}, size_t{0});  // nothing to count
  EXPECT_EQ(screen.Take(), "");
}

TEST(ProgressBarTest, NeverWhenNotAllowedOrNotOnATerminal) {
  Screen screen;
  std::chrono::steady_clock::time_point now;
  {
    ProgressBar bar(screen.fd(), false, "rendering", [&] { return now; });
    now += milliseconds(5000);
    bar.Update(0.5);
  }
  EXPECT_EQ(screen.Take(), "");
  EXPECT_FALSE(ProgressAllowed(screen.fd(), false));
}

}  // namespace
}  // namespace previews
