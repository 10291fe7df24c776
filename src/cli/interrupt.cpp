#include "cli/interrupt.h"

#include "output/signal_cleanup.h"
#include "runtime/run_time_error.h"

namespace mus {

// main has made SIGXFSZ ignored at its start.
void CatchInterrupts() { output::InstallSignalCleanup(false); }

int InterruptSignal() { return output::StopSignal(); }

void StopIfInterrupted() {
  if (InterruptSignal() != 0) throw RunTimeError::Break();
}

}  // namespace mus
