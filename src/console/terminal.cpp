#include "console/terminal.h"

#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <iterator>
#include <thread>
#include <tuple>

namespace mus {

namespace {

// The terminal's state as the signal handlers and the exit hook need it.
// A handler can reach nothing but globals, so these three are global: the
// mode to restore, the raw mode to bring back after a stop, and whether raw
// mode is on. Written only with the handled signals blocked.
struct termios g_original_mode;
struct termios g_raw_mode;
volatile sig_atomic_t g_raw_mode_on = 0;

// The handled signals; RawTerminal::previous_actions_ follows this order.
// SIGABRT is how an uncaught exception ends the program.
constexpr int kHandledSignals[] = {SIGTERM, SIGHUP, SIGQUIT, SIGINT, SIGABRT, SIGTSTP, SIGCONT};

constexpr auto kKeyWaitPause = std::chrono::milliseconds(200);
// The bytes of one key's escape sequence come closer together than this.
constexpr int kSequenceGapMs = 50;
constexpr int kEscape = 27;

void RestoreOriginalMode() {
  if (g_raw_mode_on) tcsetattr(STDIN_FILENO, TCSANOW, &g_original_mode);
}

sigset_t HandledSignalSet() {
  sigset_t set;
  sigemptyset(&set);
  for (int signal_number : kHandledSignals) sigaddset(&set, signal_number);
  return set;
}

void SetAction(int signal_number, void (*handler)(int)) {
  struct sigaction action {};
  action.sa_handler = handler;
  action.sa_mask = HandledSignalSet();
  action.sa_flags = SA_RESTART;
  sigaction(signal_number, &action, nullptr);
}

// Delivers the signal again, now with its default action: the program ends
// or stops inside this call.
void ReRaiseWithDefaultAction(int signal_number) {
  SetAction(signal_number, SIG_DFL);
  sigset_t just_this;
  sigemptyset(&just_this);
  sigaddset(&just_this, signal_number);
  sigprocmask(SIG_UNBLOCK, &just_this, nullptr);
  raise(signal_number);
}

void OnEndingSignal(int signal_number) {
  RestoreOriginalMode();
  ReRaiseWithDefaultAction(signal_number);
}

void ApplyRawMode() {
  if (g_raw_mode_on) tcsetattr(STDIN_FILENO, TCSANOW, &g_raw_mode);
}

// The program stops in the original mode, and raw mode comes back when it
// goes on. The kernel drops the stop for an orphaned process group, so the
// raise can also return at once.
void OnStopSignal(int signal_number) {
  int saved_errno = errno;
  RestoreOriginalMode();
  ReRaiseWithDefaultAction(signal_number);
  SetAction(signal_number, OnStopSignal);
  ApplyRawMode();
  errno = saved_errno;
}

// Also after a stop that no handler saw (SIGSTOP), raw mode comes back.
void OnContinue(int) {
  int saved_errno = errno;
  ApplyRawMode();
  errno = saved_errno;
}

void (*HandlerFor(int signal_number))(int) {
  if (signal_number == SIGTSTP) return OnStopSignal;
  if (signal_number == SIGCONT) return OnContinue;
  return OnEndingSignal;
}

struct termios RawModeOf(struct termios mode) {
  mode.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO | ISIG | IEXTEN);
  mode.c_iflag &= ~static_cast<tcflag_t>(IXON | ICRNL);
  mode.c_cc[VMIN] = 1;
  mode.c_cc[VTIME] = 0;
  return mode;
}

// Keeps the handled signals away while the shared state changes.
class HandledSignalsBlocked {
 public:
  HandledSignalsBlocked() {
    sigset_t handled = HandledSignalSet();
    sigprocmask(SIG_BLOCK, &handled, &previous_mask_);
  }
  ~HandledSignalsBlocked() { sigprocmask(SIG_SETMASK, &previous_mask_, nullptr); }
  HandledSignalsBlocked(const HandledSignalsBlocked&) = delete;
  HandledSignalsBlocked& operator=(const HandledSignalsBlocked&) = delete;

 private:
  sigset_t previous_mask_;
};

}  // namespace

bool StdinAndStdoutAreTerminals() {
  return isatty(STDIN_FILENO) == 1 && isatty(STDOUT_FILENO) == 1;
}

RawTerminal::RawTerminal() {
  HandledSignalsBlocked blocked;
  struct termios original;
  if (g_raw_mode_on || tcgetattr(STDIN_FILENO, &original) != 0) return;
  static const bool exit_hook_set = std::atexit(RestoreOriginalMode) == 0;
  (void)exit_hook_set;
  g_original_mode = original;
  g_raw_mode = RawModeOf(original);
  if (tcsetattr(STDIN_FILENO, TCSANOW, &g_raw_mode) != 0) return;
  g_raw_mode_on = 1;
  InstallSignalHandlers();
  active_ = true;
}

RawTerminal::~RawTerminal() {
  if (!active_) return;
  HandledSignalsBlocked blocked;
  RestoreOriginalMode();
  g_raw_mode_on = 0;
  RestoreSignalHandlers();
}

// A signal the program ignores stays ignored: handling it would end the
// program where it meant to go on.
void RawTerminal::InstallSignalHandlers() {
  static_assert(std::size(kHandledSignals) == std::tuple_size_v<decltype(previous_actions_)>);
  for (size_t i = 0; i < std::size(kHandledSignals); ++i) {
    int signal_number = kHandledSignals[i];
    sigaction(signal_number, nullptr, &previous_actions_[i]);
    if (previous_actions_[i].sa_handler == SIG_IGN) continue;
    SetAction(signal_number, HandlerFor(signal_number));
  }
}

void RawTerminal::RestoreSignalHandlers() {
  for (size_t i = 0; i < std::size(kHandledSignals); ++i) {
    sigaction(kHandledSignals[i], &previous_actions_[i], nullptr);
  }
}

int ReadStdinByte(int timeout_ms) {
  for (;;) {
    struct pollfd input {
      STDIN_FILENO, POLLIN, 0
    };
    int ready = poll(&input, 1, timeout_ms);
    if (ready < 0 && errno == EINTR) continue;
    if (ready == 0) return -1;
    if (ready < 0) return -2;
    unsigned char byte;
    ssize_t count = read(STDIN_FILENO, &byte, 1);
    if (count == 1) return byte;
    if (count < 0 && (errno == EINTR || errno == EAGAIN)) continue;
    return -2;  // 0: end of input; EIO: the terminal hung up
  }
}

void WaitForAnyKey() {
  if (isatty(STDIN_FILENO) != 1) return;
  RawTerminal raw;
  std::this_thread::sleep_for(kKeyWaitPause);
  tcflush(STDIN_FILENO, TCIFLUSH);
  int key = ReadStdinByte(-1);
  // The rest of an arrow's or function key's sequence goes with it.
  if (key == kEscape) {
    while (ReadStdinByte(kSequenceGapMs) >= 0) {
    }
  }
}

}  // namespace mus
