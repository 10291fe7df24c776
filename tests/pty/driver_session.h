// One run of ask_driver on an 80x24 pseudo-terminal, for the pty tests:
// sends keys, plays the output on a ScreenEmulator, reads the terminal mode.
#pragma once

#include <sys/types.h>
#include <termios.h>

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "support/screen_emulator.h"

namespace mus {

using test_support::ScreenEmulator;

class DriverSession {
 public:
  enum class Layout {
    kSessionLeader,  // the driver leads the terminal's session
    kForegroundJob,  // the driver is a foreground job under a session leader,
                     // as under a shell, so that it can be stopped
  };

  // Starts `program` (ask_driver unless told) from the build directory with
  // `arguments`, on a terminal in the mode a new pseudo-terminal has
  // (canonical, echoing).
  explicit DriverSession(const std::vector<std::string>& arguments,
                         Layout layout = Layout::kSessionLeader,
                         const std::string& program = "ask_driver");
  ~DriverSession();
  DriverSession(const DriverSession&) = delete;
  DriverSession& operator=(const DriverSession&) = delete;

  void Send(std::string_view keys);
  // Reads output until `done` holds; false if it still fails after a minute,
  // a bound for a driver gone wrong only.
  bool WaitUntil(const std::function<bool()>& done);
  // Waits until the driver edits an answer; notes where its field starts.
  bool WaitForRawMode();
  // Waits until the driver sleeps in a wait for input, as it does once the
  // key wait's pause is over and early keys are dropped.
  bool WaitUntilWaitingForInput();
  // Waits until the driver's process group has stopped.
  bool WaitUntilStopped();
  // Waits until no `signal_number` is pending for the driver any more.
  bool WaitUntilSignalTaken(int signal_number);
  // Sends a signal to the driver's process group.
  void Signal(int signal_number);
  // Reads the output to its end and reaps the driver: its wait status
  // (that of the session leader, which passes the driver's on), or -1.
  int WaitForExit();

  struct termios Mode() const;
  bool InOriginalMode() const;

  const std::string& transcript() const { return transcript_; }
  const ScreenEmulator& screen() const { return screen_; }
  // The field's row, from the field's first column, as shown now.
  std::string FieldRow() const;
  int field_row() const { return field_row_; }
  // The texts the driver showed as "[answer]" lines, in order.
  std::vector<std::string> Answers() const;

 private:
  void ReadOutput(int timeout_ms);
  pid_t DriverGroup() const;

  struct termios original_mode_;
  int master_ = -1;
  pid_t pid_ = -1;
  bool reaped_ = false;
  bool output_ended_ = false;
  std::string transcript_;
  ScreenEmulator screen_{80, 24};
  int field_row_ = 0;
  int field_column_ = 0;
};

}  // namespace mus
