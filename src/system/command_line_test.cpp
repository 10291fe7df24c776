#include "system/command_line.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>

#include "runtime/failure_of.h"
#include "system/test_directory.h"

namespace mus {
namespace {

// Runs with COMSPEC set or unset for the length of a test.
class ScopedComspec {
 public:
  explicit ScopedComspec(const char* value) {
    if (const char* old = std::getenv("COMSPEC")) old_ = old;
    if (value)
      setenv("COMSPEC", value, 1);
    else
      unsetenv("COMSPEC");
  }
  ~ScopedComspec() {
    if (old_.empty())
      unsetenv("COMSPEC");
    else
      setenv("COMSPEC", old_.c_str(), 1);
  }

 private:
  std::string old_;
};

class CommandLineTest : public ::testing::Test {
 protected:
  // A program that writes each of its arguments on a line of args.log.
  std::string MakeRecorder(const std::string& name, int status = 0) {
    std::string path = dir_.path() + "/" + name;
    dir_.WriteFile(name, "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done >> '" +
                             dir_.path() + "/args.log'\nexit " + std::to_string(status) + "\n");
    chmod(path.c_str(), 0755);
    return path;
  }
  std::string Recorded() { return dir_.ReadFile("args.log"); }
  DriveRoots Roots() {
    return [this](char drive) -> std::optional<std::string> {
      if (drive == 'C') return dir_.path();
      return std::nullopt;
    };
  }
  std::string FailureOf(const std::string& line) {
    return mus::FailureOf([&] { RunCommandLine(line, Roots()); });
  }
  TestDirectory dir_;
};

TEST_F(CommandLineTest, ComspecGetsSlashCAndTheLine) {
  ScopedComspec comspec(MakeRecorder("interp").c_str());
  std::string line = "T2MF C:\\MELDAK\\A$`&'().TXT C:\\MELDAK\\A$`&'().MID";
  EXPECT_EQ(RunCommandLine(line, Roots()), CommandResult::kSucceeded);
  EXPECT_EQ(Recorded(), "/C\n" + line + "\n");
}

TEST_F(CommandLineTest, LineOf124CharactersRunsAnd125IsRefused) {
  ScopedComspec comspec(MakeRecorder("interp").c_str());
  std::string line(124, 'x');
  EXPECT_EQ(FailureOf(line), "no failure");
  EXPECT_EQ(FailureOf(line + "x"), "Illegal function call");
  EXPECT_EQ(Recorded(), "/C\n" + line + "\n");
}

TEST_F(CommandLineTest, ComspecThatCannotStart) {
  ScopedComspec comspec((dir_.path() + "/missing").c_str());
  EXPECT_EQ(FailureOf("T2MF A B"), "Illegal function call");
}

TEST_F(CommandLineTest, FailingProgramIsReported) {
  ScopedComspec comspec(MakeRecorder("interp", 3).c_str());
  EXPECT_EQ(RunCommandLine("T2MF A B", Roots()), CommandResult::kFailed);
}

TEST_F(CommandLineTest, BuiltInInterpreterFindsTheProgramOnPathAndMapsDosPaths) {
  ScopedComspec comspec(nullptr);
  MakeRecorder("recordargs");
  dir_.MakeDirectory("MELDAK");
  std::string old_path = std::getenv("PATH");
  setenv("PATH", (dir_.path() + ":" + old_path).c_str(), 1);
  CommandResult result =
      RunCommandLine("RECORDARGS C:\\MELDAK\\A$`&'().TXT  \\MELDAK\\X.MID plain;echo", Roots());
  setenv("PATH", old_path.c_str(), 1);
  EXPECT_EQ(result, CommandResult::kSucceeded);
  EXPECT_EQ(Recorded(),
            dir_.path() + "/MELDAK/A$`&'().TXT\n" + dir_.path() + "/MELDAK/X.MID\nplain;echo\n");
}

TEST_F(CommandLineTest, BuiltInInterpreterWithoutTheProgram) {
  ScopedComspec comspec(nullptr);
  EXPECT_EQ(RunCommandLine("NOSUCHPROGRAM-XYZ A B", Roots()), CommandResult::kProgramNotFound);
}

}  // namespace
}  // namespace mus
