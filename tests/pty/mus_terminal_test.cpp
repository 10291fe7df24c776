// mus itself on a terminal: the error report waits for a key there, Ctrl+C
// ends the run with "*Break*", Ctrl+D on an empty answer ends the input, the
// terminal mode is restored after each, and score lines show in code page
// 437 without a byte of them reaching the terminal raw.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "driver_session.h"
#include "support/scratch_directory.h"

namespace mus {
namespace {

using test_support::ScratchDirectory;

class MusTerminalTest : public ::testing::Test {
 protected:
  MusTerminalTest() {
    setenv("MUS_DRIVE_C", drive_.path().c_str(), 1);
    setenv("COMSPEC", "/bin/true", 1);
  }
  bool Shown(DriverSession& mus, const std::string& text) {
    return mus.WaitUntil([&] { return mus.transcript().find(text) != std::string::npos; });
  }
  // Types each answer once its question is in raw mode: the question's
  // "? " is shown only after the raw mode of the one before has ended.
  bool AnswerEach(DriverSession& mus, const std::vector<std::string>& answers) {
    for (size_t i = 0; i < answers.size(); ++i) {
      bool asked = mus.WaitUntil([&] { return Count(mus.transcript(), "? ") > i; });
      if (!asked || !mus.WaitForRawMode()) return false;
      mus.Send(answers[i]);
    }
    return true;
  }
  static size_t Count(const std::string& text, const std::string& part) {
    size_t count = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) {
      ++count;
    }
    return count;
  }
  ScratchDirectory drive_;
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
  ASSERT_TRUE(mus.WaitUntilWaitingForInput());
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
  ASSERT_TRUE(mus.WaitUntilWaitingForInput());
  mus.Send("x");
  int status = mus.WaitForExit();
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 130);
  EXPECT_TRUE(mus.InOriginalMode());
  EXPECT_EQ(mus.transcript().find("in module"), std::string::npos);
}

// A score line holding a title change, a bell and a clear screen: the
// terminal sees their glyphs, the event text file their bytes.
TEST_F(MusTerminalTest, ScoreLinesShowAsCodePage437Glyphs) {
  const std::string line = "L08O4C\x1b]0;T\x07\x1b[2J\x82";
  drive_.WriteFile("MELDAK/SONG.MUS", "1      120\r\n" + line + "\r\nEND\r\n");
  DriverSession mus({}, DriverSession::Layout::kSessionLeader, "mus");
  ASSERT_TRUE(AnswerEach(mus, {"SONG\r", "\r", "\r", "\r", "\r", "\r", "\r", "\r"}));
  int status = mus.WaitForExit();
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << mus.transcript();
  const std::string shown = "L08O4C←]0;T•←[2Jé";
  int row = 0;
  while (row < mus.screen().row_count() && mus.screen().Row(row).rfind("L08O4C", 0) != 0) ++row;
  EXPECT_EQ(mus.screen().Row(row),
            shown + "   ----->   0 On ch=1 note=C" + shown.substr(6) + "5 vol=100");
  EXPECT_TRUE(mus.screen().unexpected().empty()) << mus.screen().unexpected().front();
  EXPECT_EQ(mus.screen().beeps(), 0);
  // The screen is cleared once, at the start, and nothing else escapes.
  EXPECT_EQ(Count(mus.transcript(), "\x1b"), 2u) << mus.transcript();
  EXPECT_NE(drive_.ReadFile("MELDAK/SONG.TXT")
                .find("note=C\x1b]0;T\x07\x1b[2J\x82"
                      "5 vol=100"),
            std::string::npos);
}

// Ctrl+D in an answer that has text changes nothing; on an empty one it
// ends the input as the end of a pipe does, through the error report.
TEST_F(MusTerminalTest, CtrlDOnAnEmptyAnswerIsInputPastEnd) {
  DriverSession mus({}, DriverSession::Layout::kSessionLeader, "mus");
  ASSERT_TRUE(AnswerEach(mus, {"SO\x04NG\r", "\x04"}));
  ASSERT_TRUE(Shown(mus, "Input past end in module MUS      at address "));
  ASSERT_TRUE(Shown(mus, "Hit any key to return to system"));
  ASSERT_TRUE(mus.WaitUntilWaitingForInput());
  mus.Send("x");
  int status = mus.WaitForExit();
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 1);
  EXPECT_TRUE(mus.InOriginalMode());
  EXPECT_NE(mus.transcript().find("Enter File Name # 1 ? SONG\r\n"), std::string::npos)
      << mus.transcript();
}

}  // namespace
}  // namespace mus
