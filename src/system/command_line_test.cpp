/*
 * Runs RunCommandLine on small shell scripts that log the arguments they were given, then compares
 * the log with the expected text. One scratch directory holds the scripts and the log and also
 * stands for drive C. A COMSPEC with a value selects the interpreter branch; an unset or empty one
 * selects the built-in search and path mapping. The log is only appended to, so a test that checks
 * several runs has to remove it between them.
 */
#include "system/command_line.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>

#include "runtime/failure_of.h"
#include "support/scoped_environment.h"
#include "support/scratch_directory.h"

namespace mus {
namespace {

using test_support::ScopedEnvironment;

using test_support::ScratchDirectory;

class CommandLineTest : public ::testing::Test {
 protected:
  // A program that writes each of its arguments on a line of args.log.
  std::string MakeRecorder(const std::string& name, int status = 0) {
    std::string path = dir_.path() + "/" + name;
    // The quoted "$@" gives one log line per argument with its blanks intact, so the log shows
    // where one argument ends and the next begins.
    dir_.WriteFile(name, "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done >> '" +
                             dir_.path() + "/args.log'\nexit " + std::to_string(status) + "\n");
    // IsExecutableFile asks for this permission, and the kernel needs it to start the script.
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
  ScratchDirectory dir_;
};

TEST_F(CommandLineTest, ComspecGetsSlashCAndTheLine) {
  ScopedEnvironment comspec("COMSPEC", MakeRecorder("interp"));
  std::string line = "T2MF C:\\MELDAK\\A$`&'().TXT C:\\MELDAK\\MY  SONG.MID  ";
  EXPECT_EQ(RunCommandLine(line, Roots()), CommandResult::kSucceeded);
  EXPECT_EQ(Recorded(), "/C\n" + line + "\n");
}

TEST_F(CommandLineTest, LineOf124CharactersRunsAnd125IsRefused) {
  ScopedEnvironment comspec("COMSPEC", MakeRecorder("interp"));
  std::string line(124, 'x');
  EXPECT_EQ(FailureOf(line), "no failure");
  EXPECT_EQ(FailureOf(line + "x"), "Illegal function call");
  // The length is checked before anything starts, so the refused line adds nothing to the log.
  EXPECT_EQ(Recorded(), "/C\n" + line + "\n");
}

TEST_F(CommandLineTest, ComspecThatCannotStart) {
  ScopedEnvironment comspec("COMSPEC", dir_.path() + "/missing");
  EXPECT_EQ(FailureOf("T2MF A B"), "Illegal function call");
}

TEST_F(CommandLineTest, FailingProgramIsReported) {
  ScopedEnvironment comspec("COMSPEC", MakeRecorder("interp", 3));
  EXPECT_EQ(RunCommandLine("T2MF A B", Roots()), CommandResult::kFailed);
}

TEST_F(CommandLineTest, BuiltInInterpreterFindsTheProgramOnPathAndMapsDosPaths) {
  MakeRecorder("recordargs");
  // A missing directory would make the mapping fail and the argument pass as typed; the files
  // themselves need not exist.
  dir_.MakeDirectory("MELDAK");
  const std::string meldak = dir_.path() + "/MELDAK/";
  // In the third case "A  B   C" is exactly 8 characters with its blanks, so the name is not cut.
  // In the last, the joined word holds a ";", which ParseDosPath refuses, so HostArgument hands it
  // over unmapped.
  struct Case {
    std::string line;
    std::string arguments;  // one a line
  } cases[] = {
      {"RECORDARGS C:\\MELDAK\\A$`&'().TXT  \\MELDAK\\X.MID",
       meldak + "A$`&'().TXT\n" + meldak + "X.MID\n"},
      // A word that is no DOS path belongs to the path before it.
      {"RECORDARGS C:\\MELDAK\\MY SONG.TXT C:\\MELDAK\\MY SONG.MID",
       meldak + "MY SONG.TXT\n" + meldak + "MY SONG.MID\n"},
      {"recordargs plain C:\\MELDAK\\A  B   C.TXT  ", "plain\n" + meldak + "A  B   C.TXT\n"},
      {"RECORDARGS C:\\MELDAK\\X.MID plain;echo", "C:\\MELDAK\\X.MID plain;echo\n"},  // as typed
  };
  ScopedEnvironment path("PATH", dir_.path() + ":" + std::getenv("PATH"));
  for (const std::optional<std::string>& unset :
       {std::optional<std::string>(), std::optional<std::string>("")}) {
    ScopedEnvironment comspec("COMSPEC", unset);  // an empty COMSPEC counts as unset
    for (const Case& c : cases) {
      // The recorder appends, so the lines of the case before would otherwise still be there.
      std::remove((dir_.path() + "/args.log").c_str());
      EXPECT_EQ(RunCommandLine(c.line, Roots()), CommandResult::kSucceeded) << c.line;
      EXPECT_EQ(Recorded(), c.arguments) << c.line;
    }
  }
}

TEST_F(CommandLineTest, BuiltInInterpreterWithoutTheProgram) {
  ScopedEnvironment comspec("COMSPEC", std::nullopt);
  // A program that is not found is a result, not a raised error.
  EXPECT_EQ(RunCommandLine("NOSUCHPROGRAM-XYZ A B", Roots()), CommandResult::kProgramNotFound);
}

}  // namespace
}  // namespace mus
