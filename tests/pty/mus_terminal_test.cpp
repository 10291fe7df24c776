// mus itself on a terminal: the error report waits for a key there, Ctrl+C
// ends the run with "*Break*", and the terminal mode is restored after both.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>

#include "driver_session.h"
#include "system/test_directory.h"

namespace mus {
namespace {

class MusTerminalTest : public ::testing::Test {
 protected:
  MusTerminalTest() {
    setenv("MUS_DRIVE_C", drive_.path().c_str(), 1);
    setenv("COMSPEC", "/bin/true", 1);
  }
  bool Shown(DriverSession& mus, const std::string& text) {
    return mus.WaitUntil([&] { return mus.transcript().find(text) != std::string::npos; });
  }
  TestDirectory drive_;
};

TEST_F(MusTerminalTest, RunTimeErrorWaitsForAKeyOnATerminal) {
  // No MELDAK directory: the event text file cannot be opened.
  DriverSession mus({}, DriverSession::Layout::kSessionLeader, "mus");
  for (const char* answer : {"SONG\r", "\r", "\r", "\r"}) {
    ASSERT_TRUE(mus.WaitForRawMode());
    mus.Send(answer);
  }
  ASSERT_TRUE(Shown(mus, "Path not found in module MUS      at address "));
  ASSERT_TRUE(Shown(mus, "\r\n\r\nHit any key to return to system")) << mus.transcript();
  // Keys typed before the report's brief pause is over do not count.
  usleep(800 * 1000);
  mus.Send("x");
  int status = mus.WaitForExit();
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 1);
  EXPECT_TRUE(mus.InOriginalMode());
  EXPECT_EQ(mus.transcript().substr(mus.transcript().size() - 2), "\r\n");
}

TEST_F(MusTerminalTest, CtrlCBreaksAfterTheTypedText) {
  DriverSession mus({}, DriverSession::Layout::kSessionLeader, "mus");
  ASSERT_TRUE(mus.WaitForRawMode());
  mus.Send("SO\x03");
  ASSERT_TRUE(Shown(mus, "SO*Break*\r\nHit any key to return to system")) << mus.transcript();
  usleep(800 * 1000);
  mus.Send("x");
  int status = mus.WaitForExit();
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 130);
  EXPECT_TRUE(mus.InOriginalMode());
  EXPECT_EQ(mus.transcript().find("in module"), std::string::npos);
}

}  // namespace
}  // namespace mus
