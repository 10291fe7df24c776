// Runs a program one instruction at a time under ptrace and writes the
// address of every instruction of the program it runs, in the order first
// reached, for hot_functions.sh to turn into function names. Requires Linux
// on x86-64; every thread of the program is followed.
#include <sys/ptrace.h>
#include <sys/user.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdint>
#include <cstdio>
#include <unordered_set>
#include <vector>

namespace {

// Addresses above this are the stack, the heap, the vDSO: not the program.
constexpr uint64_t kProgramEnd = 0x10000000;

int Trace(pid_t child, FILE* out) {
  int status = 0;
  waitpid(child, &status, 0);
  ptrace(PTRACE_SETOPTIONS, child, nullptr, PTRACE_O_TRACECLONE | PTRACE_O_EXITKILL);
  std::unordered_set<uint64_t> seen;
  std::vector<uint64_t> order;
  ptrace(PTRACE_SINGLESTEP, child, nullptr, nullptr);
  int exit_status = 0;
  for (;;) {
    const pid_t thread = waitpid(-1, &status, __WALL);
    if (thread < 0) break;
    if (WIFEXITED(status) || WIFSIGNALED(status)) {
      if (thread == child) exit_status = WIFEXITED(status) ? WEXITSTATUS(status) : 128;
      continue;
    }
    int signal_number = 0;
    if (WIFSTOPPED(status)) {
      const int stop = WSTOPSIG(status);
      // A step, a new thread's first stop: nothing to pass on.
      if (stop != SIGTRAP && stop != SIGSTOP) signal_number = stop;
      user_regs_struct registers = {};
      if (ptrace(PTRACE_GETREGS, thread, nullptr, &registers) == 0 && registers.rip < kProgramEnd &&
          seen.insert(registers.rip).second) {
        order.push_back(registers.rip);
      }
    }
    // NOLINTNEXTLINE(performance-no-int-to-ptr): ptrace takes the signal as its data.
    ptrace(PTRACE_SINGLESTEP, thread, nullptr, reinterpret_cast<void*>(intptr_t{signal_number}));
  }
  for (uint64_t address : order) std::fprintf(out, "%lx\n", static_cast<unsigned long>(address));
  return exit_status;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fputs("usage: trace_functions OUT PROGRAM [ARG...]\n", stderr);
    return 2;
  }
  FILE* out = std::fopen(argv[1], "w");
  if (out == nullptr) {
    std::perror(argv[1]);
    return 2;
  }
  const pid_t child = fork();
  if (child == 0) {
    ptrace(PTRACE_TRACEME, 0, nullptr, nullptr);
    execvp(argv[2], argv + 2);
    _exit(127);
  }
  const int status = Trace(child, out);
  return std::fclose(out) == 0 && status == 0 ? 0 : 1;
}
