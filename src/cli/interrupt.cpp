#include "cli/interrupt.h"

#include <signal.h>

#include <atomic>

#include "runtime/run_time_error.h"

namespace mus {

namespace {

// Written only by the handler; read by every conversion thread. A
// lock-free atomic is safe in a handler and between threads alike.
std::atomic<int> g_interrupt_signal = 0;
static_assert(std::atomic<int>::is_always_lock_free);

void NoteSignal(int signal_number) { g_interrupt_signal.store(signal_number); }

}  // namespace

void CatchInterrupts() {
  struct sigaction action {};
  action.sa_handler = NoteSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  for (int signal_number : {SIGINT, SIGTERM, SIGHUP}) sigaction(signal_number, &action, nullptr);
}

int InterruptSignal() { return g_interrupt_signal.load(std::memory_order_relaxed); }

void StopIfInterrupted() {
  if (InterruptSignal() != 0) throw RunTimeError::Break();
}

}  // namespace mus
