// What the signals that end a run do to the MIDI file being written: SIGINT,
// SIGTERM and SIGHUP remove its temporary file, and a file-size limit fails
// the write (EFBIG) instead of killing the program. Requires POSIX signals.
#pragma once

#include <signal.h>

namespace t2mf {

// Installs the handlers: each of SIGINT, SIGTERM and SIGHUP removes the file
// named by RemoveOnSignal(), then ends the program with 128 + the signal's
// number (130, 143, 129). A signal ignored when the program started stays
// ignored, as nohup and background jobs expect. SIGXFSZ is ignored.
void InstallSignalCleanup();

// Names the file the handlers remove, or none for nullptr. `path` must
// remain live until it is replaced. Call it only while SignalsHeld holds the
// signals, so that no handler sees a file that is not yet, or no longer, there.
void RemoveOnSignal(const char* path);

// Holds SIGINT, SIGTERM and SIGHUP back while it lives; one that comes in the
// meantime is handled when it ends.
class SignalsHeld {
 public:
  SignalsHeld();
  ~SignalsHeld();
  SignalsHeld(const SignalsHeld&) = delete;
  SignalsHeld& operator=(const SignalsHeld&) = delete;

 private:
  sigset_t previous_mask_;
};

}  // namespace t2mf
