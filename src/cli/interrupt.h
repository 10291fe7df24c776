// Ctrl+C (and SIGTERM, SIGHUP) in the command-line mode: the handler only
// notes the signal; the conversions look at the note between lines and
// stop, so that no file is left half-written.
#pragma once

namespace mus {

// Installs the handlers. Call once, before any conversion starts.
void CatchInterrupts();

// The signal that asked the run to stop, or 0 while none has.
int InterruptSignal();

// Raises RunTimeError::Break() once a signal has asked the run to stop.
void StopIfInterrupted();

}  // namespace mus
