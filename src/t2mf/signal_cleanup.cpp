#include "t2mf/signal_cleanup.h"

#include <unistd.h>

#include <atomic>

namespace t2mf {
namespace {

constexpr int kCleanedSignals[] = {SIGINT, SIGTERM, SIGHUP};

// The one piece of state a handler may read: what to remove.
std::atomic<const char*> file_to_remove{nullptr};
static_assert(std::atomic<const char*>::is_always_lock_free);

extern "C" void RemoveFileAndExit(int signal_number) {
  if (const char* path = file_to_remove.load()) {
    unlink(path);
  }
  _exit(128 + signal_number);
}

sigset_t CleanedSignals() {
  sigset_t signals;
  sigemptyset(&signals);
  for (int signal_number : kCleanedSignals) {
    sigaddset(&signals, signal_number);
  }
  return signals;
}

}  // namespace

void InstallSignalCleanup() {
  signal(SIGXFSZ, SIG_IGN);
  struct sigaction action = {};
  action.sa_handler = RemoveFileAndExit;
  // One handler at a time: a second signal waits until the first has ended the program.
  action.sa_mask = CleanedSignals();
  for (int signal_number : kCleanedSignals) {
    struct sigaction previous = {};
    if (sigaction(signal_number, nullptr, &previous) == 0 && previous.sa_handler != SIG_IGN) {
      sigaction(signal_number, &action, nullptr);
    }
  }
}

void RemoveOnSignal(const char* path) { file_to_remove.store(path); }

SignalsHeld::SignalsHeld() {
  const sigset_t signals = CleanedSignals();
  sigprocmask(SIG_BLOCK, &signals, &previous_mask_);
}

SignalsHeld::~SignalsHeld() { sigprocmask(SIG_SETMASK, &previous_mask_, nullptr); }

}  // namespace t2mf
