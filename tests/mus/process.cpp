/*
 * Starts a child program with its input in a temporary file and its two output streams on pipes,
 * gathers both until they close, then collects the exit status. The order matters: the parent
 * gives up its write ends before draining, and drains before waiting. Failures to set up the file
 * or pipes abort the test program, while a failed start is returned as a result.
 */
#include "process.h"

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>

extern char** environ;

namespace mus {

namespace {

// The caller owns the file and must unlink it. mkstemp fills in the X's in place, so the array has
// to be writable.
std::string TemporaryFile(const std::string& contents) {
  char path[] = "/tmp/mus-process-XXXXXX";
  int fd = mkstemp(path);
  if (fd < 0) std::abort();
  if (write(fd, contents.data(), contents.size()) != static_cast<ssize_t>(contents.size()))
    std::abort();
  close(fd);
  return path;
}

std::vector<std::string> MergedEnvironment(const std::map<std::string, std::string>& extra) {
  std::vector<std::string> merged;
  for (char** entry = environ; *entry; ++entry) {
    std::string text = *entry;
    // Inherited entries are matched on the name before '=' and dropped if overridden, so no name
    // occurs twice.
    if (!extra.count(text.substr(0, text.find('=')))) merged.push_back(text);
  }
  for (const auto& [name, value] : extra) {
    if (!value.empty()) merged.push_back(std::string(name).append("=").append(value));
  }
  return merged;
}

// The pointers borrow the strings' buffers: `texts` must outlive them and stay unchanged. The
// final null ends the list for posix_spawn.
std::vector<char*> Pointers(std::vector<std::string>& texts) {
  std::vector<char*> pointers;
  pointers.reserve(texts.size() + 1);
  for (std::string& text : texts) pointers.push_back(text.data());
  pointers.push_back(nullptr);
  return pointers;
}

}  // namespace

std::string BuiltProgram(const std::string& name) {
  const char* build = std::getenv("MUS_BUILD_DIR");
  return std::string(build ? build : ".") + "/bin/" + name;
}

// Reads both pipes to their ends, so neither can fill up and stall the child.
void Drain(int out_fd, int err_fd, ProcessResult& result) {
  struct pollfd fds[2] = {{out_fd, POLLIN, 0}, {err_fd, POLLIN, 0}};
  std::string* sinks[2] = {&result.out, &result.err};
  int open_count = 2;
  char buffer[65536];
  while (open_count > 0) {
    if (poll(fds, 2, -1) < 0) continue;
    for (int i = 0; i < 2; ++i) {
      // A closed pipe may report only POLLHUP, so that also leads to a read, whose 0 marks the
      // end.
      if (fds[i].fd < 0 || !(fds[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
      ssize_t n = read(fds[i].fd, buffer, sizeof buffer);
      if (n > 0) {
        sinks[i]->append(buffer, static_cast<size_t>(n));
      } else {
        close(fds[i].fd);
        // poll skips negative descriptors, so the other pipe can go on alone.
        fds[i].fd = -1;
        --open_count;
      }
    }
  }
}

ProcessResult RunProcess(const std::vector<std::string>& argv, const std::string& input,
                         const std::map<std::string, std::string>& environment) {
  std::string in_path = TemporaryFile(input);
  int out_pipe[2], err_pipe[2];
  if (pipe(out_pipe) != 0 || pipe(err_pipe) != 0) std::abort();
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // The child performs these actions in the order added.
  posix_spawn_file_actions_addopen(&actions, 0, in_path.c_str(), O_RDONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, out_pipe[1], 1);
  posix_spawn_file_actions_adddup2(&actions, err_pipe[1], 2);
  posix_spawn_file_actions_addclose(&actions, out_pipe[0]);
  posix_spawn_file_actions_addclose(&actions, err_pipe[0]);
  std::vector<std::string> args = argv;
  std::vector<std::string> env = MergedEnvironment(environment);
  std::vector<char*> arg_pointers = Pointers(args);
  std::vector<char*> env_pointers = Pointers(env);
  pid_t pid;
  ProcessResult result;
  int spawned = posix_spawn(&pid, args[0].c_str(), &actions, nullptr, arg_pointers.data(),
                            env_pointers.data());
  posix_spawn_file_actions_destroy(&actions);
  // While the parent holds a write end, the pipe never reports its end and Drain would not return.
  close(out_pipe[1]);
  close(err_pipe[1]);
  Drain(out_pipe[0], err_pipe[0], result);
  // If the start failed, there is no child to wait for and status stays -1.
  if (spawned == 0) {
    int status = 0;
    waitpid(pid, &status, 0);
    // Death by signal 11, for example, gives 139.
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  }
  unlink(in_path.c_str());
  return result;
}

}  // namespace mus
