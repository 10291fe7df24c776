// Runs one program and reports its wall time, peak memory and exit status,
// so that the benchmark times programs without a shell, env or time(1)
// process in the measured interval.
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <ctime>

extern char** environ;

namespace bench {
namespace {

constexpr char kUsage[] =
    "usage: time_run RESULT STDIN PROGRAM [ARG...]\n"
    "Runs PROGRAM (searched in PATH) with standard input from the file STDIN and the\n"
    "other streams inherited, then writes \"WALL_NS MAX_RSS_KB STATUS\" to RESULT.\n"
    "STATUS is the exit status, or 128 + the signal that ended the program.\n";

int64_t NowNs() {
  timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<int64_t>(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
}

struct Outcome {
  int64_t wall_ns = 0;
  long max_rss_kb = 0;  // of the program and the children it waited for
  int status = 0;
};

// Starts the program with `input` as its standard input and waits for it.
// Returns false with errno set when it could not be started.
bool RunOnce(int input, char** argv, Outcome& outcome) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, input, STDIN_FILENO);
  pid_t pid;
  int64_t start = NowNs();
  int error = posix_spawnp(&pid, argv[0], &actions, nullptr, argv, environ);
  posix_spawn_file_actions_destroy(&actions);
  if (error != 0) {
    errno = error;
    return false;
  }
  int status = 0;
  rusage usage;
  while (wait4(pid, &status, 0, &usage) < 0) {
    if (errno != EINTR) return false;
  }
  outcome.wall_ns = NowNs() - start;
  outcome.max_rss_kb = usage.ru_maxrss;
  outcome.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  return true;
}

}  // namespace
}  // namespace bench

int main(int argc, char** argv) {
  if (argc < 4) {
    std::fputs(bench::kUsage, stderr);
    return 2;
  }
  int input = open(argv[2], O_RDONLY | O_CLOEXEC);
  if (input < 0) {
    std::fprintf(stderr, "time_run: %s: %s\n", argv[2], std::strerror(errno));
    return 1;
  }
  bench::Outcome outcome;
  if (!bench::RunOnce(input, argv + 3, outcome)) {
    std::fprintf(stderr, "time_run: %s: %s\n", argv[3], std::strerror(errno));
    return 1;
  }
  close(input);
  FILE* result = std::fopen(argv[1], "w");
  if (result == nullptr ||
      std::fprintf(result, "%lld %ld %d\n", static_cast<long long>(outcome.wall_ns),
                   outcome.max_rss_kb, outcome.status) < 0 ||
      std::fclose(result) != 0) {
    std::fprintf(stderr, "time_run: cannot write %s\n", argv[1]);
    return 1;
  }
  return 0;
}
