#include "output/signal_cleanup.h"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>

#include "output/unnamed_file.h"

namespace output {
namespace {

// The state a handler reads, all lock-free: what to remove (empty slots hold
// nullptr), the signal that is ending the program, and how many threads are
// between claiming a slot and creating its file.
std::atomic<const char*> files_to_remove[kMaxFilesRemovedOnSignal];
std::atomic<int> stop_signal = 0;
std::atomic<int> files_being_created = 0;
static_assert(std::atomic<const char*>::is_always_lock_free);
static_assert(std::atomic<int>::is_always_lock_free);

extern "C" void RemoveFilesAndExit(int signal_number) {
  int expected = 0;
  stop_signal.compare_exchange_strong(expected, signal_number);
  // A file being created now will be in its slot when this ends; no new one
  // is begun once stop_signal is set.
  while (files_being_created.load() != 0) {
  }
  for (const std::atomic<const char*>& slot : files_to_remove) {
    if (const char* path = slot.load()) {
      unlink(path);
    }
  }
  _exit(128 + signal_number);
}

// SIGINT, SIGTERM, SIGHUP and SIGPIPE, named in code rather than read from
// a table: a small run would map one more page of the program for it.
sigset_t CleanedSignals() {
  sigset_t signals;
  sigemptyset(&signals);
  sigaddset(&signals, SIGINT);
  sigaddset(&signals, SIGTERM);
  sigaddset(&signals, SIGHUP);
  sigaddset(&signals, SIGPIPE);
  return signals;
}

// Sets `action` for `signal_number` and learns the action before in the same
// call; a signal that was ignored gets that back. REQUIRES: the cleaned
// signals are held back in this thread, so that none reaches the handler in
// between; one of an ignored signal that comes meanwhile is discarded when
// it is ignored again, as it would have been.
void CatchUnlessIgnored(int signal_number, const struct sigaction& action) {
  struct sigaction previous = {};
  if (sigaction(signal_number, &action, &previous) == 0 && previous.sa_handler == SIG_IGN) {
    sigaction(signal_number, &previous, nullptr);
  }
}

// The first free slot, claimed for `path`; -1 when all are taken.
int ClaimSlot(const char* path) {
  for (int slot = 0; slot < kMaxFilesRemovedOnSignal; ++slot) {
    const char* expected = nullptr;
    if (files_to_remove[slot].compare_exchange_strong(expected, path)) {
      return slot;
    }
  }
  return -1;
}

// Holds the cleaned signals back in this thread while it lives, and counts
// the thread as creating a file, which a handler elsewhere waits for.
class CreatingFile {
 public:
  CreatingFile() {
    const sigset_t signals = CleanedSignals();
    pthread_sigmask(SIG_BLOCK, &signals, &previous_mask_);
    files_being_created.fetch_add(1);
  }
  ~CreatingFile() {
    files_being_created.fetch_sub(1);
    pthread_sigmask(SIG_SETMASK, &previous_mask_, nullptr);
  }
  CreatingFile(const CreatingFile&) = delete;
  CreatingFile& operator=(const CreatingFile&) = delete;

 private:
  sigset_t previous_mask_;
};

}  // namespace

void InstallSignalCleanup(bool ignore_file_size_signal) {
  if (ignore_file_size_signal) signal(SIGXFSZ, SIG_IGN);
  // Before any handler can run: the page of the handlers' state is first
  // touched by a write, rather than mapped by a read and copied at the
  // first write.
  stop_signal.store(0);
  struct sigaction action = {};
  action.sa_handler = RemoveFilesAndExit;
  // One handler at a time in a thread: a second signal waits until the
  // first has ended the program.
  action.sa_mask = CleanedSignals();
  sigset_t previous_mask;
  pthread_sigmask(SIG_BLOCK, &action.sa_mask, &previous_mask);
  CatchUnlessIgnored(SIGINT, action);
  CatchUnlessIgnored(SIGTERM, action);
  CatchUnlessIgnored(SIGHUP, action);
  CatchUnlessIgnored(SIGPIPE, action);
  pthread_sigmask(SIG_SETMASK, &previous_mask, nullptr);
}

int StopSignal() { return stop_signal.load(std::memory_order_relaxed); }

template <typename Make>
int TemporaryName::Claimed(Make make) {
  const CreatingFile creating;
  if (stop_signal.load() != 0) {
    errno = EINTR;
    return -1;
  }
  slot_ = ClaimSlot(path_);
  if (slot_ < 0) {
    errno = EMFILE;
    return -1;
  }
  const int result = make();
  if (result < 0) {
    const int error = errno;
    Forget();
    errno = error;
  }
  return result;
}

int TemporaryName::Create(int flags, int mode) {
  return Claimed([this, flags, mode] { return open(path_, flags | O_CREAT | O_EXCL, mode); });
}

bool TemporaryName::Link(int fd) {
  return Claimed([this, fd] { return LinkUnnamedFile(fd, path_); }) == 0;
}

void TemporaryName::Forget() {
  if (slot_ >= 0) {
    files_to_remove[slot_].store(nullptr);
    slot_ = -1;
  }
}

}  // namespace output
