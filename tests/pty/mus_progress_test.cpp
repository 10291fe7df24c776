// The progress bar of mus --each on a terminal: it counts the scores as
// they finish, whatever their order, while the summary lines keep the
// order of the arguments.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>

#include "driver_session.h"
#include "support/scratch_directory.h"

namespace mus {
namespace {

using test_support::ScratchDirectory;

TEST(MusProgressTest, CountsALaterScoreThatFinishesFirst) {
  ScratchDirectory dir;
  std::filesystem::copy(std::string(MUS_EXAMPLES_DIR) + "/MELDAK", dir.Path("scores"));
  dir.MakeDirectory("rolls");
  // The first score's picture goes into a FIFO whose reader is there but
  // reads nothing yet, in a pipe smaller than the picture: its piece waits
  // for the test to read it, while the second piece is done.
  ASSERT_EQ(mkfifo(dir.Path("rolls/TUNE.svg").c_str(), 0666), 0);
  const int picture = open(dir.Path("rolls/TUNE.svg").c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  ASSERT_GE(picture, 0);
  ASSERT_EQ(fcntl(picture, F_SETPIPE_SZ, 4096), 4096);
  DriverSession mus({"--each", "-j", "2", "-d", dir.path(), "--roll", dir.Path("rolls"),
                     dir.Path("scores/TUNE.MUS"), dir.Path("scores/BASS.MUS")},
                    DriverSession::Layout::kSessionLeader, "mus");
  ASSERT_TRUE(mus.WaitUntil([&] { return mus.transcript().find("1/2") != std::string::npos; }))
      << mus.transcript();
  EXPECT_EQ(mus.transcript().find("BASS.mid:"), std::string::npos);  // waits for TUNE's

  ASSERT_EQ(fcntl(picture, F_SETFL, 0), 0);  // blocking from here on
  char buffer[4096];
  while (read(picture, buffer, sizeof buffer) > 0) {
  }
  close(picture);
  const int status = mus.WaitForExit();
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  const std::string& shown = mus.transcript();
  const size_t tune = shown.find("/TUNE.mid: 2 tracks");
  ASSERT_NE(tune, std::string::npos) << shown;
  EXPECT_LT(tune, shown.find("/BASS.mid: 2 tracks"));
  EXPECT_NE(shown.find("2 converted, 0 failed"), std::string::npos);
}

}  // namespace
}  // namespace mus
