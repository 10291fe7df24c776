// What the signals that end a run do to the files being written: SIGINT,
// SIGTERM and SIGHUP remove their temporary files (the MIDI file's, a
// picture's, a sound's), and a file-size limit fails the write (EFBIG)
// instead of killing the program. Requires POSIX signals.
#pragma once

#include <signal.h>

namespace output {

// Installs the handlers: each of SIGINT, SIGTERM and SIGHUP removes the files
// named by RemoveOnSignal(), then ends the program with 128 + the signal's
// number (130, 143, 129). A signal ignored when the program started stays
// ignored, as nohup and background jobs expect. SIGXFSZ is ignored.
void InstallSignalCleanup();

// The most files the handlers know of at once. A run writes the MIDI file,
// a picture and a sound, one after the other; the rest is room to spare.
inline constexpr int kMaxFilesRemovedOnSignal = 16;

// Adds `path` to the files the handlers remove; beyond
// kMaxFilesRemovedOnSignal at once, the file is only removed when its writer
// ends normally. `path` must remain live until
// KeepOnSignal() forgets it. Call both only while SignalsHeld holds the
// signals, so that no handler sees a file that is not yet, or no longer, there.
void RemoveOnSignal(const char* path);

// Forgets `path`, as given to RemoveOnSignal(): the file was renamed into
// place or removed.
void KeepOnSignal(const char* path);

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

}  // namespace output
