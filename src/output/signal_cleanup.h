// What the signals that end a run do to the files being written: SIGINT,
// SIGTERM, SIGHUP and SIGPIPE remove every temporary file of every thread and
// end the program at once, and a file-size limit fails the write (EFBIG)
// instead of killing the program. Requires POSIX signals.
#pragma once

#include <signal.h>

namespace output {

// Installs the handlers: each of SIGINT, SIGTERM, SIGHUP and SIGPIPE removes
// the files named through TemporaryName, then ends the program with 128 + the
// signal's number (130, 143, 129, 141). A signal ignored when the program
// started stays ignored, as nohup and background jobs expect (an ignored
// SIGPIPE makes a write to a closed pipe a write error). SIGXFSZ is ignored
// too unless `ignore_file_size_signal` is false, for a program that has
// ignored it already. Any thread may take the signal.
void InstallSignalCleanup(bool ignore_file_size_signal = true);

// The signal that is ending the program, or 0 while none is. Cheap enough to
// ask between blocks of work: the handler ends the program by itself, but
// while it removes the files, another thread seeing this starts nothing new.
int StopSignal();

// The most temporary names the handlers know of at once: far more than
// workers write files at a time.
inline constexpr int kMaxFilesRemovedOnSignal = 4096;

// A temporary file's name, known to the handlers while this lives, so that a
// signal removes the file whatever thread takes it. Created before the file
// is, which it then may be with Create(); the name is forgotten when the file
// is renamed or removed (Forget()), at the latest by the destructor.
class TemporaryName {
 public:
  // `path` must remain live while this does.
  explicit TemporaryName(const char* path) : path_(path) {}
  ~TemporaryName() { Forget(); }
  TemporaryName(const TemporaryName&) = delete;
  TemporaryName& operator=(const TemporaryName&) = delete;

  // Claims a slot and creates the file with open(`flags` | O_CREAT | O_EXCL,
  // `mode`), the signals held back in this thread meanwhile and a handler in
  // any other thread waiting for the end of it: no signal can come between
  // the file and its slot. Returns the descriptor, or -1 with errno set
  // (EINTR once a signal is ending the program, EMFILE without a free slot).
  int Create(int flags, int mode);

  // The same for the file without a name open at `fd` (O_TMPFILE), which
  // gets this name; false with errno set.
  bool Link(int fd);

  // The handlers no longer remove the file.
  void Forget();

 private:
  // Claims the slot and runs `make` (which returns -1 on failure) the way
  // Create() describes.
  template <typename Make>
  int Claimed(Make make);

  const char* path_;
  int slot_ = -1;
};

}  // namespace output
