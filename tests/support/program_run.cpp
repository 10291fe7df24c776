/*
 * Starts a child with posix_spawn, its standard input an unlinked temporary file and its outputs
 * two pipes, then collects what it wrote and how it ended. The constructor keeps the pid and the
 * read ends; Wait() drains the pipes before it reaps the child, since a child stuck on a full pipe
 * would never end. Wait() then sets all three fields to -1, so the destructor finds nothing left
 * to do.
 */
#include "support/program_run.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <stdexcept>

extern char** environ;

namespace test_support {

namespace {

// A file already unlinked that holds `contents`, read from its start: it
// vanishes with its descriptor.
int InputFile(const std::string& contents) {
  const char* tmpdir = std::getenv("TMPDIR");
  std::string name =
      std::string(tmpdir != nullptr && *tmpdir != '\0' ? tmpdir : "/tmp") + "/mus-input-XXXXXX";
  const int fd = mkstemp(name.data());
  if (fd < 0) throw std::runtime_error("cannot make an input file " + name);
  unlink(name.c_str());
  // A file takes the whole input before any child exists, where a pipe could fill up and block.
  // The child shares this descriptor's offset, hence the rewind.
  if (write(fd, contents.data(), contents.size()) != static_cast<ssize_t>(contents.size()) ||
      lseek(fd, 0, SEEK_SET) != 0) {
    close(fd);
    throw std::runtime_error("cannot write an input file");
  }
  return fd;
}

std::vector<std::string> MergedEnvironment(const Environment& extra) {
  std::vector<std::string> merged;
  for (char** entry = environ; *entry != nullptr; ++entry) {
    const std::string text = *entry;
    // The name is the text before the first '='. Inherited entries named in `extra` are dropped
    // here, and the loop below puts back those with a value, so no name is doubled.
    if (extra.count(text.substr(0, text.find('='))) == 0) merged.push_back(text);
  }
  for (const auto& [name, value] : extra) {
    if (!value.empty()) merged.push_back(std::string(name).append("=").append(value));
  }
  return merged;
}

// The pointers lead into the strings of `texts`, which must outlive them unchanged. The null at
// the end is how posix_spawn finds the end of the list.
std::vector<char*> Pointers(std::vector<std::string>& texts) {
  std::vector<char*> pointers;
  pointers.reserve(texts.size() + 1);
  for (std::string& text : texts) pointers.push_back(text.data());
  pointers.push_back(nullptr);
  return pointers;
}

// The test runner may ignore or hold back signals the program handles.
void ResetSignals(posix_spawnattr_t& attributes) {
  sigset_t signals;
  sigemptyset(&signals);
  posix_spawnattr_setsigmask(&attributes, &signals);
  for (int signal_number : {SIGINT, SIGTERM, SIGHUP, SIGXFSZ, SIGPIPE}) {
    sigaddset(&signals, signal_number);
  }
  posix_spawnattr_setsigdefault(&attributes, &signals);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
}

// Reads both pipes to their ends, so neither can fill up and stall the child.
void Drain(int out_fd, int err_fd, ProgramResult& result) {
  struct pollfd fds[2] = {{out_fd, POLLIN, 0}, {err_fd, POLLIN, 0}};
  std::string* sinks[2] = {&result.out, &result.err};
  int open_count = 2;
  char buffer[65536];
  while (open_count > 0) {
    if (poll(fds, 2, -1) < 0) continue;
    for (int i = 0; i < 2; ++i) {
      // A closed pipe has fd -1, which poll passes over. POLLHUP may come without POLLIN once the
      // writer is gone; the read then returns 0 and the pipe is closed below.
      if (fds[i].fd < 0 || (fds[i].revents & (POLLIN | POLLHUP | POLLERR)) == 0) continue;
      const ssize_t n = read(fds[i].fd, buffer, sizeof buffer);
      if (n > 0) {
        sinks[i]->append(buffer, static_cast<size_t>(n));
      } else {
        close(fds[i].fd);
        fds[i].fd = -1;
        --open_count;
      }
    }
  }
}

}  // namespace

StartedProgram::StartedProgram(const std::vector<std::string>& argv, const std::string& input,
                               const Environment& environment) {
  const int in = InputFile(input);
  int out_pipe[2];
  int err_pipe[2];
  if (pipe(out_pipe) != 0 || pipe(err_pipe) != 0) std::abort();
  out_ = out_pipe[0];
  err_ = err_pipe[0];
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, in, STDIN_FILENO);
  posix_spawn_file_actions_adddup2(&actions, out_pipe[1], STDOUT_FILENO);
  posix_spawn_file_actions_adddup2(&actions, err_pipe[1], STDERR_FILENO);
  posix_spawn_file_actions_addclose(&actions, out_pipe[0]);
  posix_spawn_file_actions_addclose(&actions, err_pipe[0]);
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  ResetSignals(attributes);
  std::vector<std::string> args = argv;
  std::vector<std::string> env = MergedEnvironment(environment);
  std::vector<char*> arg_pointers = Pointers(args);
  std::vector<char*> env_pointers = Pointers(env);
  // An empty `argv` is caught before args[0] is touched. The path is used as given, without a
  // search of PATH.
  if (args.empty() || posix_spawn(&pid_, args[0].c_str(), &actions, &attributes,
                                  arg_pointers.data(), env_pointers.data()) != 0) {
    pid_ = -1;
  }
  posix_spawnattr_destroy(&attributes);
  posix_spawn_file_actions_destroy(&actions);
  close(in);
  // A pipe ends only when every write end is closed, so Drain() would wait forever if the parent
  // kept its own. After a failed start both pipes end at once.
  close(out_pipe[1]);
  close(err_pipe[1]);
}

// A test that stops early leaves no program behind, nor a wait on one
// that may never end by itself.
StartedProgram::~StartedProgram() {
  if (pid_ > 0) kill(pid_, SIGKILL);
  // The kill comes first, so that this wait is short. A program that never started still has two
  // read ends to close, hence the test of out_.
  if (pid_ > 0 || out_ >= 0) Wait();
}

ProgramResult StartedProgram::Wait() {
  ProgramResult result;
  if (out_ >= 0) Drain(out_, err_, result);
  out_ = err_ = -1;
  int status = 0;
  // Without a child to reap, `status` keeps its -1 and `signal` its 0.
  if (pid_ > 0 && waitpid(pid_, &status, 0) == pid_) {
    if (WIFEXITED(status)) result.status = WEXITSTATUS(status);
    if (WIFSIGNALED(status)) result.signal = WTERMSIG(status);
  }
  pid_ = -1;
  return result;
}

ProgramResult RunProgram(const std::vector<std::string>& argv, const std::string& input,
                         const Environment& environment) {
  return StartedProgram(argv, input, environment).Wait();
}

std::string BuiltProgram(const std::string& name) {
  const char* build = std::getenv("MUS_BUILD_DIR");
  if (build == nullptr) throw std::runtime_error("MUS_BUILD_DIR is not set");
  return std::string(build) + "/bin/" + name;
}

}  // namespace test_support
