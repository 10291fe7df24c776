#include "cli/interrupt.h"

#include "output/signal_cleanup.h"
#include "runtime/run_time_error.h"

namespace mus {

void CatchInterrupts() { output::InstallSignalCleanup(); }

int InterruptSignal() { return output::StopSignal(); }

void StopIfInterrupted() {
  if (InterruptSignal() != 0) throw RunTimeError::Break();
}

}  // namespace mus
