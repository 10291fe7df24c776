// The line editor and raw mode on a real pseudo-terminal: keys typed into
// ask_driver, the answers it shows, and the terminal mode it leaves behind.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "driver_session.h"
#include "support/terminal_keys.h"

namespace mus {
namespace {

using test_support::kBackspace;
using test_support::kDelete;
using test_support::kEnd;
using test_support::kHome;
using test_support::kInsert;
using test_support::kLeft;
using test_support::kRight;
using test_support::kWordLeft;
using test_support::kWordRight;
using test_support::Repeat;

// Keys, then optionally the field's row as it must look before more keys go.
struct Step {
  std::string keys;
  std::optional<std::string> shown = std::nullopt;
};

struct KeyCase {
  const char* name;
  std::vector<Step> steps;  // Enter follows
  std::string answer;
  int beeps = 0;
};

// Failing cases name themselves rather than print their bytes.
void PrintTo(const KeyCase& key_case, std::ostream* out) { *out << key_case.name; }

const KeyCase kKeyCases[] = {
    {"OverwriteFirst", {{"abc" + kLeft + kLeft + "X"}}, "aXc"},
    {"InsToggles", {{"abc" + kLeft + kLeft + kInsert + "XY"}}, "aXYbc"},
    {"InsTogglesBack", {{"abc" + kLeft + kLeft + kInsert + kInsert + "X"}}, "aXc"},
    {"LongestAnswerThenBeep", {{std::string(256, 'x')}}, std::string(255, 'x'), 1},
    {"RightAtEndTypesBlank", {{"ab" + kRight + kRight + "c"}}, "ab  c"},
    {"WordRight", {{"one two three" + kHome + kWordRight + kWordRight + "X"}}, "one two Xhree"},
    {"WordRightOtherCodes", {{"one two" + kHome + "\x1b[5C\x1bO5CX"}}, "one twoX"},
    {"WordLeft", {{"one two-three" + kWordLeft + kWordLeft + "X"}}, "one Xwo-three"},
    {"WordLeftOtherCodes", {{"one two" + std::string("\x1b[5D\x1bO5DX")}}, "Xne two"},
    {"TabToMultipleOf8", {{"ab\tc"}}, "ab      c"},
    {"TabFromMultipleOf8", {{"abcdefgh\tc"}}, "abcdefgh        c"},
    {"Esc", {{"abc", "abc"}, {"\x1b", ""}, {"xy"}}, "xy"},
    {"CtrlEnd", {{"abcdef" + kHome + kRight + kRight + "\x1b[1;5F" + "Z"}}, "abZ"},
    {"CtrlEndOtherCodes", {{"abcdef" + kHome + "\x1b[4;5~Z" + kLeft + "\x1b[8;5~Y"}}, "Y"},
    {"Del", {{"abcd" + kHome + kRight + kDelete}}, "acd"},
    {"Backspace", {{"abcd" + kLeft + kBackspace + "\b"}}, "ad"},
    {"HomeEnd", {{"abc" + kHome + "X" + kEnd + "Y"}}, "XbcY"},
    {"HomeEndOtherCodes", {{"abc\x1bOHX\x1bOFY\x1b[1~Z\x1b[4~W\x1b[7~V\x1b[8~U"}}, "VbcYWU"},
    {"UpDownBeep", {{"ab\x1b[A\x1b[B\x1bOA\x1bOBc"}}, "abc", 4},
    // The terminal speaks UTF-8; the answer holds code page 437 bytes, shown
    // back as the same characters.
    {"CodePage437Characters", {{"Ça☺é░", "Ça☺é░"}, {kLeft + kLeft + "x"}}, "Ça☺x░"},
    {"BackspaceDeletesWholeCharacter", {{"é", "é"}, {kBackspace, ""}}, ""},
    {"DelDeletesWholeCharacter", {{"éa" + kHome + kDelete}}, "a"},
    {"OutsideCodePageBeeps", {{"a€b", "ab"}}, "ab", 1},
    {"CtrlDOnTextChangesNothing", {{"ab\x04", "ab"}, {"c"}}, "abc"},
};

class PtyKeys : public testing::TestWithParam<KeyCase> {};

TEST_P(PtyKeys, GiveTheAnswer) {
  const KeyCase& key_case = GetParam();
  DriverSession driver({"1"});
  ASSERT_TRUE(driver.WaitForRawMode());
  for (const Step& step : key_case.steps) {
    driver.Send(step.keys);
    if (step.shown) {
      ASSERT_TRUE(driver.WaitUntil([&] { return driver.FieldRow() == *step.shown; }))
          << "field shows \"" << driver.FieldRow() << "\"";
    }
  }
  driver.Send("\r");
  ASSERT_TRUE(driver.WaitUntil([&] { return driver.Answers().size() == 1; }))
      << driver.transcript();
  EXPECT_EQ(driver.Answers()[0], key_case.answer);
  EXPECT_EQ(driver.screen().beeps(), key_case.beeps);
  EXPECT_TRUE(driver.screen().unexpected().empty()) << driver.screen().unexpected().front();
  int status = driver.WaitForExit();
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  EXPECT_TRUE(driver.InOriginalMode());
}

INSTANTIATE_TEST_SUITE_P(Table, PtyKeys, testing::ValuesIn(kKeyCases),
                         [](const testing::TestParamInfo<KeyCase>& info) {
                           return info.param.name;
                         });

const std::string kTextBefore(70, 'T');  // then "? ": the field starts in column 73

// An answer that wraps past column 80, edited back across the row boundary.
TEST(PtyWrap, EditAcrossTheRowBoundary) {
  DriverSession driver({"1", kTextBefore});
  ASSERT_TRUE(driver.WaitForRawMode());
  int row = driver.field_row();
  // Characters 0..7 fill the row; "i" (8) starts the next one.
  driver.Send("abcdefghijklmnopqrst" + Repeat(kLeft, 12));
  driver.Send(kBackspace + "X" + kInsert + "YZ");
  ASSERT_TRUE(driver.WaitUntil([&] { return driver.screen().Row(row + 1) == "YZjklmnopqrst"; }))
      << driver.screen().Row(row + 1);
  EXPECT_EQ(driver.screen().Row(row), kTextBefore + "? abcdefgX");
  driver.Send("\r");
  ASSERT_TRUE(driver.WaitUntil([&] { return driver.Answers().size() == 1; }));
  EXPECT_EQ(driver.Answers()[0], "abcdefgXYZjklmnopqrst");
  EXPECT_EQ(driver.screen().Row(row + 2), "[abcdefgXYZjklmnopqrst]");
  EXPECT_TRUE(driver.screen().unexpected().empty()) << driver.screen().unexpected().front();
}

// A text that ends in column 80 leaves the cursor there: the console's line
// end then starts the very next row.
TEST(PtyWrap, AnswerEndingInColumn80) {
  for (const std::string& keys : {std::string("12345678"), "123456789" + kBackspace}) {
    DriverSession driver({"1", kTextBefore});
    ASSERT_TRUE(driver.WaitForRawMode());
    int row = driver.field_row();
    driver.Send(keys + "\r");
    ASSERT_TRUE(driver.WaitUntil([&] { return driver.Answers().size() == 1; }));
    EXPECT_EQ(driver.screen().Row(row), kTextBefore + "? 12345678");
    EXPECT_EQ(driver.screen().Row(row + 1), "[12345678]");
  }
}

TEST(PtyRun, SeveralQuestionsEachInItsOwnField) {
  DriverSession driver({"3", "Name"});
  const std::vector<std::string> typed = {"one", "two" + kLeft + kInsert + "w", "three"};
  for (size_t i = 0; i < typed.size(); ++i) {
    ASSERT_TRUE(driver.WaitForRawMode());
    EXPECT_EQ(driver.screen().Row(driver.field_row()), "Name?");
    driver.Send(typed[i] + "\r");
    ASSERT_TRUE(driver.WaitUntil([&] { return driver.Answers().size() == i + 1; }));
  }
  EXPECT_EQ(driver.Answers(), (std::vector<std::string>{"one", "twwo", "three"}));
  int status = driver.WaitForExit();
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  EXPECT_TRUE(driver.InOriginalMode());
}

TEST(PtyRun, RawModeWhileEditing) {
  DriverSession driver({"1"});
  ASSERT_TRUE(driver.WaitForRawMode());
  struct termios mode = driver.Mode();
  EXPECT_EQ(mode.c_lflag & (ICANON | ECHO | ISIG | IEXTEN), 0u);
  EXPECT_EQ(mode.c_iflag & (IXON | ICRNL), 0u);
  EXPECT_NE(mode.c_oflag & OPOST, 0u);
  EXPECT_EQ(mode.c_cc[VMIN], 1);
  EXPECT_EQ(mode.c_cc[VTIME], 0);
}

TEST(PtyRun, CtrlCBreaksTheRun) {
  DriverSession driver({"2"});
  ASSERT_TRUE(driver.WaitForRawMode());
  driver.Send("ab\x03");
  int status = driver.WaitForExit();
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 130) << status;
  EXPECT_NE(driver.transcript().find("? ab\r\n*Break*\r\n"), std::string::npos)
      << driver.transcript();
  EXPECT_TRUE(driver.Answers().empty());
  EXPECT_TRUE(driver.InOriginalMode());
}

// Ctrl+D on an empty answer (also one emptied by editing) ends the input as
// the end of a pipe does.
TEST(PtyRun, CtrlDOnAnEmptyAnswerEndsTheInput) {
  DriverSession driver({"2"});
  ASSERT_TRUE(driver.WaitForRawMode());
  driver.Send("é" + kBackspace + "\x04");
  int status = driver.WaitForExit();
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << status;
  EXPECT_EQ(driver.screen().Row(driver.field_row()), "?");
  EXPECT_EQ(driver.screen().Row(driver.field_row() + 1), "Input past end");
  EXPECT_TRUE(driver.Answers().empty());
  EXPECT_TRUE(driver.InOriginalMode());
}

// SIGABRT stands for an exception that nothing caught: it ends in abort().
class PtyEndingSignal : public testing::TestWithParam<int> {};

TEST_P(PtyEndingSignal, RestoresTheModeAndEndsTheRun) {
  DriverSession driver({"1"});
  ASSERT_TRUE(driver.WaitForRawMode());
  driver.Send("ab");
  ASSERT_TRUE(driver.WaitUntil([&] { return driver.FieldRow() == "ab"; }));
  driver.Signal(GetParam());
  int status = driver.WaitForExit();
  EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == GetParam()) << status;
  EXPECT_TRUE(driver.InOriginalMode());
}

INSTANTIATE_TEST_SUITE_P(Signals, PtyEndingSignal,
                         testing::Values(SIGTERM, SIGHUP, SIGINT, SIGQUIT, SIGABRT),
                         [](const testing::TestParamInfo<int>& info) {
                           return std::string(sigabbrev_np(info.param));
                         });

// Under a shell, SIGTSTP stops the run with the terminal as it was before;
// SIGCONT brings raw mode back and the edit goes on.
TEST(PtyStop, StopsInTheOriginalModeAndGoesOn) {
  DriverSession driver({"1"}, DriverSession::Layout::kForegroundJob);
  ASSERT_TRUE(driver.WaitForRawMode());
  driver.Send("ab");
  ASSERT_TRUE(driver.WaitUntil([&] { return driver.FieldRow() == "ab"; }));
  driver.Signal(SIGTSTP);
  ASSERT_TRUE(driver.WaitUntilStopped());
  EXPECT_TRUE(driver.InOriginalMode());
  driver.Signal(SIGCONT);
  ASSERT_TRUE(driver.WaitForRawMode());
  driver.Send("c\r");
  ASSERT_TRUE(driver.WaitUntil([&] { return driver.Answers().size() == 1; }));
  EXPECT_EQ(driver.Answers()[0], "abc");
  int status = driver.WaitForExit();
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  EXPECT_TRUE(driver.InOriginalMode());
}

// With no shell to stop for (an orphaned process group) the kernel drops
// the stop; raw mode must come back at once.
TEST(PtyStop, StopDroppedKeepsRawMode) {
  DriverSession driver({"1"});
  ASSERT_TRUE(driver.WaitForRawMode());
  driver.Signal(SIGTSTP);
  ASSERT_TRUE(driver.WaitUntilSignalTaken(SIGTSTP));
  ASSERT_TRUE(driver.WaitForRawMode());
  driver.Send("abc\r");
  ASSERT_TRUE(driver.WaitUntil([&] { return driver.Answers().size() == 1; }));
  EXPECT_EQ(driver.Answers()[0], "abc");
}

// The key wait drops keys typed before and during its pause, and the rest
// of an arrow key's sequence with the arrow.
TEST(PtyKeyWait, DropsEarlyKeysAndWholeSequences) {
  DriverSession driver({"wait-key", "1"});
  ASSERT_TRUE(driver.WaitForRawMode());
  driver.Send("early");
  // Once the pause is over and the early keys are dropped, a key counts.
  ASSERT_TRUE(driver.WaitUntilWaitingForInput());
  driver.Send(kLeft);
  ASSERT_TRUE(
      driver.WaitUntil([&] { return driver.screen().Row(driver.screen().cursor_row()) == "?"; }));
  ASSERT_TRUE(driver.WaitForRawMode());
  driver.Send("ok\r");
  ASSERT_TRUE(driver.WaitUntil([&] { return driver.Answers().size() == 1; }));
  EXPECT_EQ(driver.Answers()[0], "ok");
  int status = driver.WaitForExit();
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  EXPECT_TRUE(driver.InOriginalMode());
}

// Without a terminal the answers end at the end of standard input.
TEST(PtyRun, InputPastEndWithoutTerminal) {
  const char* build = std::getenv("MUS_BUILD_DIR");
  ASSERT_NE(build, nullptr);
  std::string command = std::string(build) + "/bin/ask_driver 1 </dev/null";
  FILE* pipe = popen(command.c_str(), "r");
  ASSERT_NE(pipe, nullptr);
  std::string output;
  char buffer[256];
  for (size_t n; (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;) output.append(buffer, n);
  int status = pclose(pipe);
  EXPECT_EQ(output, "? \nInput past end\n");
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << status;
}

}  // namespace
}  // namespace mus
