#include "driver_session.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

namespace mus {

namespace {

constexpr auto kPatience = std::chrono::seconds(60);

struct termios NewTerminalMode() {
  int master = -1;
  int slave = -1;
  if (openpty(&master, &slave, nullptr, nullptr, nullptr) != 0) throw std::runtime_error("openpty");
  struct termios mode;
  tcgetattr(slave, &mode);
  close(slave);
  close(master);
  return mode;
}

std::string DriverPath(const std::string& program) {
  const char* build = std::getenv("MUS_BUILD_DIR");
  if (build == nullptr) throw std::runtime_error("MUS_BUILD_DIR is not set");
  return std::string(build) + "/bin/" + program;
}

[[noreturn]] void ExecDriver(const std::string& path, const std::vector<std::string>& arguments) {
  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(path.c_str()));
  for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);
  struct rlimit no_core {
    0, 0
  };
  setrlimit(RLIMIT_CORE, &no_core);  // SIGQUIT would dump one
  // As on a terminal's own session: a test started in the background of a
  // shell inherits SIGINT and SIGQUIT ignored.
  for (int signal_number : {SIGINT, SIGQUIT, SIGTERM, SIGHUP, SIGTSTP})
    signal(signal_number, SIG_DFL);
  execv(path.c_str(), argv.data());
  _exit(127);
}

// Runs in the session leader: starts the driver as the terminal's
// foreground process group, as a shell with job control does, and ends
// with its status.
[[noreturn]] void LeadSessionForDriver(const std::string& path,
                                       const std::vector<std::string>& arguments) {
  pid_t driver = fork();
  if (driver == 0) {
    setpgid(0, 0);
    signal(SIGTTOU, SIG_IGN);
    tcsetpgrp(STDIN_FILENO, getpid());
    signal(SIGTTOU, SIG_DFL);
    ExecDriver(path, arguments);
  }
  setpgid(driver, driver);
  int status = 0;
  while (waitpid(driver, &status, 0) < 0 && errno == EINTR) {
  }
  _exit(WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status));
}

// The state letter in /proc/PID/stat, or '?' if the process is gone.
char ProcessState(pid_t pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string line;
  std::getline(stat, line);
  size_t close = line.rfind(')');
  return close == std::string::npos || close + 2 >= line.size() ? '?' : line[close + 2];
}

// The kernel function the process sleeps in ("do_sys_poll"), or "".
std::string WaitChannel(pid_t pid) {
  std::ifstream wchan("/proc/" + std::to_string(pid) + "/wchan");
  std::string name;
  std::getline(wchan, name);
  return name;
}

// Whether `signal_number` is pending for the process, from /proc/PID/status.
bool SignalPending(pid_t pid, int signal_number) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  unsigned long long bit = 1ULL << (signal_number - 1);
  for (std::string line; std::getline(status, line);) {
    if (line.rfind("SigPnd:", 0) != 0 && line.rfind("ShdPnd:", 0) != 0) continue;
    if (std::stoull(line.substr(7), nullptr, 16) & bit) return true;
  }
  return false;
}

}  // namespace

DriverSession::DriverSession(const std::vector<std::string>& arguments, Layout layout,
                             const std::string& program)
    : original_mode_(NewTerminalMode()) {
  std::string path = DriverPath(program);
  struct winsize size {};
  size.ws_row = 24;
  size.ws_col = 80;
  pid_ = forkpty(&master_, nullptr, &original_mode_, &size);
  if (pid_ < 0) throw std::runtime_error("forkpty");
  if (pid_ == 0) {
    if (layout == Layout::kForegroundJob) LeadSessionForDriver(path, arguments);
    ExecDriver(path, arguments);
  }
}

DriverSession::~DriverSession() {
  if (!reaped_) {
    kill(pid_, SIGKILL);
    pid_t group = DriverGroup();
    if (group > 0) kill(-group, SIGKILL);
    waitpid(pid_, nullptr, 0);
  }
  close(master_);
}

void DriverSession::Send(std::string_view keys) {
  while (!keys.empty()) {
    ssize_t written = write(master_, keys.data(), keys.size());
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return;
    keys.remove_prefix(static_cast<size_t>(written));
  }
}

void DriverSession::ReadOutput(int timeout_ms) {
  struct pollfd output {
    master_, POLLIN, 0
  };
  if (output_ended_ || poll(&output, 1, timeout_ms) <= 0) return;
  char buffer[4096];
  ssize_t count = read(master_, buffer, sizeof buffer);
  if (count <= 0) {
    // EIO: the driver's side of the terminal is closed and all was read.
    if (count == 0 || errno != EINTR) output_ended_ = true;
    return;
  }
  transcript_.append(buffer, static_cast<size_t>(count));
  screen_.Feed(std::string_view(buffer, static_cast<size_t>(count)));
}

bool DriverSession::WaitUntil(const std::function<bool()>& done) {
  auto deadline = std::chrono::steady_clock::now() + kPatience;
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    ReadOutput(10);
    if (output_ended_) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return true;
}

bool DriverSession::WaitForRawMode() {
  if (!WaitUntil([this] { return (Mode().c_lflag & ICANON) == 0; })) return false;
  // The driver sent its prompt before raw mode; all of it can be read now.
  ReadOutput(0);
  while (!output_ended_) {
    struct pollfd output {
      master_, POLLIN, 0
    };
    if (poll(&output, 1, 0) <= 0) break;
    ReadOutput(0);
  }
  field_row_ = screen_.cursor_row() + (screen_.wrap_waiting() ? 1 : 0);
  field_column_ = screen_.wrap_waiting() ? 0 : screen_.cursor_column();
  return true;
}

bool DriverSession::WaitUntilWaitingForInput() {
  return WaitUntil([this] { return WaitChannel(DriverGroup()).find("poll") != std::string::npos; });
}

bool DriverSession::WaitUntilStopped() {
  return WaitUntil([this] { return ProcessState(DriverGroup()) == 'T'; });
}

bool DriverSession::WaitUntilSignalTaken(int signal_number) {
  return WaitUntil([&] { return !SignalPending(DriverGroup(), signal_number); });
}

void DriverSession::Signal(int signal_number) {
  pid_t group = DriverGroup();
  if (group > 0) kill(-group, signal_number);
}

// The terminal's foreground process group is the driver's in both layouts;
// -1 once there is none, never a group outside the session.
pid_t DriverSession::DriverGroup() const {
  pid_t group = tcgetpgrp(master_);
  return group > 1 && group != getpgrp() ? group : -1;
}

int DriverSession::WaitForExit() {
  int status = -1;
  bool exited = WaitUntil([&] {
    if (!reaped_ && waitpid(pid_, &status, WNOHANG) == pid_) reaped_ = true;
    return reaped_ && output_ended_;
  });
  return exited ? status : -1;
}

struct termios DriverSession::Mode() const {
  struct termios mode {};
  tcgetattr(master_, &mode);
  return mode;
}

bool DriverSession::InOriginalMode() const {
  struct termios now = Mode();
  return now.c_iflag == original_mode_.c_iflag && now.c_oflag == original_mode_.c_oflag &&
         now.c_lflag == original_mode_.c_lflag && now.c_cflag == original_mode_.c_cflag &&
         now.c_cc[VMIN] == original_mode_.c_cc[VMIN] &&
         now.c_cc[VTIME] == original_mode_.c_cc[VTIME];
}

std::string DriverSession::FieldRow() const {
  std::string row = screen_.Row(field_row_);
  return row.size() > static_cast<size_t>(field_column_) ? row.substr(field_column_) : "";
}

// An answer line starts a line with "[" and ends with "]"; the console may
// have wrapped it into several rows.
std::vector<std::string> DriverSession::Answers() const {
  std::vector<std::string> answers;
  for (size_t at = transcript_.find("\n["); at != std::string::npos;
       at = transcript_.find("\n[", at + 1)) {
    size_t end = transcript_.find("]\r\n", at);
    if (end == std::string::npos) break;
    std::string answer;
    for (char c : transcript_.substr(at + 2, end - at - 2)) {
      if (c != '\r' && c != '\n') answer += c;
    }
    answers.push_back(answer);
  }
  return answers;
}

}  // namespace mus
