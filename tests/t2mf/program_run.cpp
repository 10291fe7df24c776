/*
 * Runs a program with its standard output and error sent to unlinked temporary files, then reads
 * both back whole once it has ended. StartedProgram's constructor spawns the child, and Wait()
 * reaps it, then reads and closes the two captures, so Wait() is for one call per object.
 * RunProgram joins the two steps, and RunT2mf and Midicsv build on it. Because the captures are
 * files and not pipes, a child with much output never blocks on a reader.
 */
#include "program_run.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>

extern char** environ;

namespace t2mf_test {
namespace {

// A temporary file that is already unlinked: it vanishes with its fd.
int AnonymousFile() {
  const char* tmpdir = std::getenv("TMPDIR");
  std::string name = std::string(tmpdir != nullptr ? tmpdir : "/tmp") + "/t2mf-capture-XXXXXX";
  // mkstemp writes the chosen name over the X's, so the string must be writable; unlink then needs
  // that final name.
  const int fd = mkstemp(name.data());
  if (fd < 0) {
    throw std::runtime_error("mkstemp failed");
  }
  unlink(name.c_str());
  return fd;
}

std::string ReadAllFrom(int fd) {
  std::string text;
  // The child wrote through a duplicate of this descriptor, which shares its file offset. Without
  // the rewind, reading would start where the child stopped and find nothing.
  lseek(fd, 0, SEEK_SET);
  char block[4096];
  ssize_t count;
  while ((count = read(fd, block, sizeof(block))) > 0) {
    text.append(block, static_cast<size_t>(count));
  }
  close(fd);
  return text;
}

}  // namespace

StartedProgram::StartedProgram(const std::string& program,
                               const std::vector<std::string>& arguments)
    : out_(AnonymousFile()), err_(AnonymousFile()) {
  std::vector<std::string> words = {program};
  words.insert(words.end(), arguments.begin(), arguments.end());
  std::vector<char*> argv;
  // The loop takes references because argv points into these strings: a copy would leave dangling
  // pointers. `words` must stay unchanged until the spawn.
  for (std::string& word : words) {
    argv.push_back(word.data());
  }
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, out_, STDOUT_FILENO);
  posix_spawn_file_actions_adddup2(&actions, err_, STDERR_FILENO);
  // The test runner may ignore or hold back signals the program handles.
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  sigset_t signals;
  sigemptyset(&signals);
  posix_spawnattr_setsigmask(&attributes, &signals);
  for (int signal_number : {SIGINT, SIGTERM, SIGHUP, SIGXFSZ, SIGPIPE}) {
    sigaddset(&signals, signal_number);
  }
  posix_spawnattr_setsigdefault(&attributes, &signals);
  // Without these flags posix_spawn ignores the signal mask and the default set stored above.
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
  if (posix_spawn(&pid_, program.c_str(), &actions, &attributes, argv.data(), environ) != 0) {
    pid_ = -1;
  }
  posix_spawnattr_destroy(&attributes);
  posix_spawn_file_actions_destroy(&actions);
}

ProgramResult StartedProgram::Wait() {
  ProgramResult result;
  int status = 0;
  // The test for a positive pid comes first because waitpid(-1) would reap whichever child ended.
  if (pid_ > 0 && waitpid(pid_, &status, 0) == pid_ && WIFEXITED(status)) {
    result.exit_code = WEXITSTATUS(status);
  }
  pid_ = -1;
  result.out = ReadAllFrom(out_);
  result.err = ReadAllFrom(err_);
  return result;
}

ProgramResult RunProgram(const std::string& program, const std::vector<std::string>& arguments) {
  return StartedProgram(program, arguments).Wait();
}

std::string T2mfPath() {
  const char* build_dir = std::getenv("MUS_BUILD_DIR");
  if (build_dir == nullptr) {
    throw std::runtime_error("MUS_BUILD_DIR is not set");
  }
  return std::string(build_dir) + "/bin/t2mf";
}

ProgramResult RunT2mf(const std::vector<std::string>& arguments) {
  return RunProgram(T2mfPath(), arguments);
}

std::string Midicsv(const std::string& midi_path) {
  const ProgramResult result = RunProgram("/usr/bin/midicsv", {midi_path});
  if (result.exit_code != 0) {
    throw std::runtime_error("midicsv failed on " + midi_path + ": " + result.err);
  }
  return result.out;
}

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    throw std::runtime_error("cannot read " + path);
  }
  std::ostringstream content;
  // Inserting an empty file's buffer sets failbit on `content`, but str() still gives the right
  // empty string.
  content << in.rdbuf();
  return content.str();
}

void WriteFile(const std::string& path, const std::string& content) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << content;
  // Flushing here brings out a write error that the stream's destructor would swallow.
  if (!out.flush()) {
    throw std::runtime_error("cannot write " + path);
  }
}

ScratchDir::ScratchDir() {
  const char* tmpdir = std::getenv("TMPDIR");
  std::string name = std::string(tmpdir != nullptr ? tmpdir : "/tmp") + "/t2mf-test-XXXXXX";
  if (mkdtemp(name.data()) == nullptr) {
    throw std::runtime_error("mkdtemp failed");
  }
  path_ = name;
}

ScratchDir::~ScratchDir() {
  // List() returns a finished copy, so removing entries does not disturb a directory scan.
  for (const std::string& name : List()) {
    const std::string path = Path(name);
    // unlink fails on a directory, so rmdir gets the second try; it removes only an empty one.
    if (unlink(path.c_str()) != 0) {
      rmdir(path.c_str());
    }
  }
  rmdir(path_.c_str());
}

std::vector<std::string> ScratchDir::List() const {
  std::vector<std::string> names;
  if (DIR* dir = opendir(path_.c_str())) {
    while (const dirent* entry = readdir(dir)) {
      const std::string name = entry->d_name;
      if (name != "." && name != "..") {
        names.push_back(name);
      }
    }
    closedir(dir);
  }
  // readdir promises no order; sorting lets tests compare the list with a fixed one.
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace t2mf_test
