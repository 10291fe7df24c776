#include "output/signal_cleanup.h"

#include <unistd.h>

#include <atomic>

namespace output {
namespace {

constexpr int kCleanedSignals[] = {SIGINT, SIGTERM, SIGHUP};

// The one piece of state a handler may read: what to remove; empty slots
// hold nullptr.
std::atomic<const char*> files_to_remove[kMaxFilesRemovedOnSignal];
static_assert(std::atomic<const char*>::is_always_lock_free);

extern "C" void RemoveFilesAndExit(int signal_number) {
  for (const std::atomic<const char*>& slot : files_to_remove) {
    if (const char* path = slot.load()) {
      unlink(path);
    }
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
  action.sa_handler = RemoveFilesAndExit;
  // One handler at a time: a second signal waits until the first has ended the program.
  action.sa_mask = CleanedSignals();
  for (int signal_number : kCleanedSignals) {
    struct sigaction previous = {};
    if (sigaction(signal_number, nullptr, &previous) == 0 && previous.sa_handler != SIG_IGN) {
      sigaction(signal_number, &action, nullptr);
    }
  }
}

void RemoveOnSignal(const char* path) {
  for (std::atomic<const char*>& slot : files_to_remove) {
    if (slot.load() == nullptr) {
      slot.store(path);
      return;
    }
  }
}

void KeepOnSignal(const char* path) {
  for (std::atomic<const char*>& slot : files_to_remove) {
    if (slot.load() == path) {
      slot.store(nullptr);
    }
  }
}

SignalsHeld::SignalsHeld() {
  const sigset_t signals = CleanedSignals();
  sigprocmask(SIG_BLOCK, &signals, &previous_mask_);
}

SignalsHeld::~SignalsHeld() { sigprocmask(SIG_SETMASK, &previous_mask_, nullptr); }

}  // namespace output
