// Ctrl+C (and SIGTERM, SIGHUP, a closed standard output's SIGPIPE) in the
// command-line mode: the handler of the staged writer removes every
// temporary file of every thread and ends the program at once with 128 + the
// signal's number, so no file is left half-written and older files stay as
// they were. Requires output::InstallSignalCleanup's handlers, and SIGXFSZ
// ignored from the program's start.
#pragma once

namespace mus {

// Installs the handlers. Call once, before any conversion starts.
void CatchInterrupts();

// The signal that is ending the run, or 0 while none is: cheap enough to
// ask between blocks of work, so that no thread begins anything new while
// the handler removes the files.
int InterruptSignal();

// Raises RunTimeError::Break() once a signal is ending the run.
void StopIfInterrupted();

}  // namespace mus
