#include "output/staged_file.h"

#include <dirent.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "output/signal_cleanup.h"

namespace output {
namespace {

std::vector<std::string> Entries(const std::string& directory) {
  std::vector<std::string> names;
  DIR* dir = opendir(directory.c_str());
  while (dirent* entry = dir != nullptr ? readdir(dir) : nullptr) {
    const std::string name = entry->d_name;
    if (name != "." && name != "..") names.push_back(name);
  }
  if (dir != nullptr) closedir(dir);
  return names;
}

// A picture and a sound being written at once, and a committed one: a
// signal takes both temporary files away and leaves the committed file.
TEST(StagedFileTest, SignalRemovesEveryTemporaryFileAndKeepsCommittedOnes) {
  char pattern[] = "/tmp/staged_file_test.XXXXXX";
  ASSERT_NE(mkdtemp(pattern), nullptr);
  const std::string directory = pattern;
  for (int signal_number : {SIGINT, SIGTERM, SIGHUP}) {
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      // The test runner may ignore or hold back the signal; the program would not.
      signal(signal_number, SIG_DFL);
      sigset_t signals;
      sigemptyset(&signals);
      sigprocmask(SIG_SETMASK, &signals, nullptr);
      InstallSignalCleanup();
      StagedFile done(directory + "/done.svg");
      StagedFile roll(directory + "/out.svg");
      StagedFile wav(directory + "/out.wav");
      const bool ready = done.Create() && done.Write("<svg/>") && done.Commit() && roll.Create() &&
                         wav.Create() && Entries(directory).size() == 3;
      if (ready) kill(getpid(), signal_number);
      _exit(1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 128 + signal_number) << signal_number;
    EXPECT_EQ(Entries(directory), std::vector<std::string>{"done.svg"}) << signal_number;
    unlink((directory + "/done.svg").c_str());
  }
  rmdir(directory.c_str());
}

}  // namespace
}  // namespace output
