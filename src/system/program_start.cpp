#include "system/program_start.h"

#include <sched.h>
#include <signal.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>

extern char** environ;

namespace mus {

namespace {

// The kernel's form of a signal action and of a signal set (64 signals);
// the calls go to the kernel directly, since the C library's own refuse the
// two signals it keeps for itself.
struct KernelSigaction {
  void (*handler)(int);
  unsigned long flags;
  void (*restorer)();
  uint64_t mask;
};
constexpr int kSignalCount = 64;
constexpr size_t kSignalSetSize = sizeof(uint64_t);
// The C library's own signals (thread cancellation and set*id across
// threads), which posix_spawn leaves ignored in the child.
constexpr int kLibraryCancelSignal = 32;
constexpr int kLibrarySetIdSignal = 33;

// The child's code runs on a stack in the caller's frame and never returns:
// the address sanitizer's marks of its frames would outlive it there, so it
// and its helpers are left unchecked.
[[gnu::no_sanitize_address]] long SetAction(int signal_number, const KernelSigaction* action,
                                            KernelSigaction* previous) {
  return syscall(SYS_rt_sigaction, signal_number, action, previous, kSignalSetSize);
}

[[gnu::no_sanitize_address]] long SetMask(int how, const uint64_t* mask, uint64_t* previous) {
  return syscall(SYS_rt_sigprocmask, how, mask, previous, kSignalSetSize);
}

struct ChildStart {
  const char* path;
  char* const* argv;
  uint64_t caller_mask;
  int error;
};

// Runs in the child, on its own stack but in the caller's memory, with
// every signal blocked: a handler that ran here would act on the caller's
// data, so every caught signal is set to its default before the caller's
// mask comes back.
[[gnu::no_sanitize_address]] int RunChild(void* argument) {
  ChildStart& start = *static_cast<ChildStart*>(argument);
  const KernelSigaction ignore{SIG_IGN, 0, nullptr, 0};
  const KernelSigaction by_default{SIG_DFL, 0, nullptr, 0};
  for (int signal_number = 1; signal_number <= kSignalCount; ++signal_number) {
    if (signal_number == SIGKILL || signal_number == SIGSTOP) continue;
    if (signal_number == kLibraryCancelSignal || signal_number == kLibrarySetIdSignal) {
      SetAction(signal_number, &ignore, nullptr);
      continue;
    }
    KernelSigaction current{};
    if (SetAction(signal_number, nullptr, &current) != 0) continue;
    if (current.handler != SIG_DFL && current.handler != SIG_IGN) {
      SetAction(signal_number, &by_default, nullptr);
    }
  }
  SetMask(SIG_SETMASK, &start.caller_mask, nullptr);
  execve(start.path, start.argv, environ);
  start.error = errno;
  _exit(127);
}

// Enough for the child's few calls before the program replaces it.
constexpr size_t kChildStackSize = 16384;

}  // namespace

int StartProgram(const char* path, char* const argv[], pid_t& child) {
  ChildStart start{path, argv, 0, 0};
  const uint64_t all = ~uint64_t{0};
  SetMask(SIG_BLOCK, &all, &start.caller_mask);
  // The caller waits in the clone until the program runs or the child ends,
  // so the child may use this frame's memory for its stack.
  alignas(16) char stack[kChildStackSize];
  pid_t pid = clone(RunChild, stack + sizeof stack, CLONE_VM | CLONE_VFORK | SIGCHLD, &start);
  int error = pid < 0 ? errno : start.error;
  SetMask(SIG_SETMASK, &start.caller_mask, nullptr);
  if (pid > 0 && error != 0) {
    while (waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
    }
  }
  if (error == 0) child = pid;
  return error;
}

}  // namespace mus
