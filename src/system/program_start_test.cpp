/*
 * Runs StartProgram and posix_spawn on the same input and expects the same outcome, so posix_spawn
 * supplies the expected values. One test compares the signal state that a started program finds in
 * itself, with SignalSetup giving the calling process something to pass on. The other compares the
 * errno values of starts that fail and tests that no child is left behind.
 */
#include "system/program_start.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <cerrno>
#include <sstream>
#include <string>
#include <vector>

#include "support/scratch_directory.h"

extern char** environ;

namespace mus {
namespace {

using test_support::ScratchDirectory;

// Its body is empty because only its being installed matters: that makes a signal a caught one.
void CountSignal(int /*signal_number*/) {}

// A caught, an ignored and a default signal of each kind, and a mask, set
// for the test and put back after it.
class SignalSetup {
 public:
  SignalSetup() {
    Set(SIGUSR1, CountSignal);
    Set(SIGUSR2, SIG_IGN);
    // Real-time signals are counted from SIGRTMIN, which the C library sets above the signals it
    // keeps for itself.
    Set(SIGRTMIN + 3, CountSignal);
    Set(SIGRTMIN + 4, SIG_IGN);
    sigset_t blocked;
    sigemptyset(&blocked);
    sigaddset(&blocked, SIGHUP);
    sigaddset(&blocked, SIGRTMIN + 5);
    pthread_sigmask(SIG_BLOCK, &blocked, &old_mask_);
  }
  ~SignalSetup() {
    pthread_sigmask(SIG_SETMASK, &old_mask_, nullptr);
    for (const Saved& saved : saved_) sigaction(saved.signal_number, &saved.action, nullptr);
  }
  SignalSetup(const SignalSetup&) = delete;
  SignalSetup& operator=(const SignalSetup&) = delete;

 private:
  struct Saved {
    int signal_number;
    struct sigaction action;
  };
  void Set(int signal_number, void (*handler)(int)) {
    struct sigaction action {};
    action.sa_handler = handler;
    Saved saved{signal_number, {}};
    // The old action is saved by the same call that sets the new one, for the destructor to put
    // back.
    sigaction(signal_number, &action, &saved.action);
    saved_.push_back(saved);
  }
  std::vector<Saved> saved_;
  sigset_t old_mask_;
};

int WaitFor(pid_t child) {
  int status = 0;
  while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  return status;
}

// The signal mask and the ignored and caught signals that a program gets,
// as `cp` copies them from its own status file.
std::string SignalStateGiven(bool by_posix_spawn, const ScratchDirectory& dir) {
  std::string copy = dir.path() + (by_posix_spawn ? "/spawned" : "/started");
  std::vector<std::string> words = {"cp", "/proc/self/status", copy};
  std::vector<char*> argv;
  argv.reserve(words.size() + 1);
  // The pointers lead into the strings of `words`, which must stay unchanged until the program has
  // started.
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);
  pid_t child = 0;
  int error = by_posix_spawn
                  ? posix_spawn(&child, "/bin/cp", nullptr, nullptr, argv.data(), environ)
                  : StartProgram("/bin/cp", argv.data(), child);
  // A wait status of 0 means that cp exited with code 0 and was not ended by a signal.
  if (error != 0 || WaitFor(child) != 0) return "no start";
  std::istringstream status(dir.ReadFile(copy.substr(dir.path().size() + 1)));
  std::string state;
  for (std::string line; std::getline(status, line);) {
    // Other lines of the status file, such as the process id, differ from run to run and would
    // spoil the comparison.
    if (line.starts_with("SigBlk") || line.starts_with("SigIgn") || line.starts_with("SigCgt"))
      state += line + "\n";
  }
  return state;
}

TEST(ProgramStartTest, TheProgramGetsTheSignalsThatPosixSpawnGives) {
  ScratchDirectory dir;
  SignalSetup setup;
  std::string spawned = SignalStateGiven(true, dir);
  EXPECT_EQ(SignalStateGiven(false, dir), spawned);
  // The setup shows in what the program gets.
  EXPECT_EQ(spawned.find("SigBlk:\t0000000000000000"), std::string::npos) << spawned;
  EXPECT_EQ(spawned.find("SigIgn:\t0000000000000000"), std::string::npos) << spawned;
}

TEST(ProgramStartTest, AFailedStartGivesTheErrorOfPosixSpawnAndLeavesNoChild) {
  ScratchDirectory dir;
  dir.MakeDirectory("folder");
  dir.WriteFile("plain", "not a program\n");
  dir.WriteFile("text", "not a program\n");
  // With execute permission, `text` passes the permission test and fails on its contents instead;
  // `plain/below` fails because a regular file stands where a directory is needed.
  ASSERT_EQ(chmod((dir.path() + "/text").c_str(), 0755), 0);
  for (const char* name : {"missing", "folder", "plain", "text", "plain/below"}) {
    std::string path = dir.path() + "/" + name;
    char* argv[] = {path.data(), nullptr};
    pid_t child = 0;
    int spawn_error = posix_spawn(&child, path.c_str(), nullptr, nullptr, argv, environ);
    EXPECT_NE(spawn_error, 0) << name;
    EXPECT_EQ(StartProgram(path.c_str(), argv, child), spawn_error) << name;
    // ECHILD means no child at all, not even an ended one still to be waited for; WNOHANG keeps
    // the test from hanging if one is running.
    EXPECT_EQ(waitpid(-1, nullptr, WNOHANG), -1) << name;
    EXPECT_EQ(errno, ECHILD) << name;
  }
}

}  // namespace
}  // namespace mus
