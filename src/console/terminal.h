// Standard input's terminal: raw mode for the line editor and the key wait,
// restored however the program ends (scope exit, exit, abort, signals).
#pragma once

#include <signal.h>

#include <array>

namespace mus {

bool StdinAndStdoutAreTerminals();

// Raw mode on standard input's terminal while the object lives: no line
// buffering, no echo, no signal or flow-control keys, CR not mapped to LF,
// one byte per read; output processing stays, so "\n" still means CR LF.
// The original mode comes back in the destructor, at exit(), and before
// SIGTERM, SIGHUP, SIGQUIT, SIGINT or SIGABRT (an uncaught exception) ends
// the program; SIGTSTP stops it in the original mode and SIGCONT brings raw
// mode back. Does nothing if standard input is no terminal or raw mode is
// already on. For the program's single thread.
class RawTerminal {
 public:
  RawTerminal();
  ~RawTerminal();
  RawTerminal(const RawTerminal&) = delete;
  RawTerminal& operator=(const RawTerminal&) = delete;

 private:
  void InstallSignalHandlers();
  void RestoreSignalHandlers();

  bool active_ = false;
  // The dispositions of the handled signals before raw mode, in the order
  // of the handled-signal list in terminal.cpp.
  std::array<struct sigaction, 7> previous_actions_{};
};

// Reads one byte of standard input: 0..255, -1 if none came within
// `timeout_ms` (negative: no limit), -2 at end of input or hangup.
int ReadStdinByte(int timeout_ms);

// A short pause, then waits for one key press, unechoed; keys pressed
// before or during the pause do not count. Returns at once if standard
// input is no terminal, and at end of input.
void WaitForAnyKey();

}  // namespace mus
