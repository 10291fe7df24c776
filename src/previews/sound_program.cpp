#include "previews/sound_program.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <utility>
#include <vector>

extern char** environ;

namespace previews {
namespace {

// The descriptor on which the program tells its failure. Its end of the
// pipe closes only when the program ends, which the forwarding waits for.
constexpr int kMessagesFd = 3;

// The program being waited for, for the signal handlers; 0 when none.
std::atomic<pid_t> g_child = 0;
std::atomic<int> g_child_messages = -1;
static_assert(std::atomic<pid_t>::is_always_lock_free);

constexpr std::array kForwarded = {SIGINT, SIGTERM, SIGHUP};
std::array<struct sigaction, 3> g_previous{};

// Passes the signal on, waits for the program's end, then does what the
// caller's own handler does.
void Forward(int signal_number, siginfo_t* info, void* context) {
  const pid_t child = g_child.load();
  const int messages = g_child_messages.load();
  if (child > 0) {
    kill(child, signal_number);
    char byte;
    ssize_t count;
    while ((count = read(messages, &byte, 1)) > 0 || (count < 0 && errno == EINTR)) {
    }
  }
  for (size_t i = 0; i < kForwarded.size(); ++i) {
    if (kForwarded[i] != signal_number) continue;
    const struct sigaction& previous = g_previous[i];
    if ((previous.sa_flags & SA_SIGINFO) != 0) {
      previous.sa_sigaction(signal_number, info, context);
    } else if (previous.sa_handler == SIG_DFL) {
      signal(signal_number, SIG_DFL);
      raise(signal_number);
    } else if (previous.sa_handler != SIG_IGN) {
      previous.sa_handler(signal_number);
    }
  }
}

// Puts Forward() in front of the handlers the caller installed, again
// whenever the caller has installed its own since (as mus does once the
// SoundFont is checked); a signal ignored stays ignored.
void ForwardSignals() {
  struct sigaction action {};
  action.sa_sigaction = Forward;
  action.sa_flags = SA_SIGINFO | SA_RESTART;
  sigemptyset(&action.sa_mask);
  for (int signal_number : kForwarded) sigaddset(&action.sa_mask, signal_number);
  for (size_t i = 0; i < kForwarded.size(); ++i) {
    struct sigaction current {};
    if (sigaction(kForwarded[i], nullptr, &current) != 0 || current.sa_handler == SIG_IGN) continue;
    if ((current.sa_flags & SA_SIGINFO) != 0 && current.sa_sigaction == Forward) continue;
    g_previous[i] = current;
    sigaction(kForwarded[i], &action, nullptr);
  }
}

std::string OwnDirectory() {
  char path[4096];
  const ssize_t length = readlink("/proc/self/exe", path, sizeof(path) - 1);
  if (length <= 0) return ".";
  const std::string own(path, static_cast<size_t>(length));
  const size_t slash = own.rfind('/');
  return slash == std::string::npos ? "." : own.substr(0, slash);
}

// The program beside the running one, else the first along PATH, else the
// one beside (whose absence the start then reports).
std::string FindSoundProgram() {
  std::string beside = OwnDirectory() + "/" + kSoundProgram;
  if (access(beside.c_str(), X_OK) == 0) return beside;
  const char* path = std::getenv("PATH");
  std::string_view folders = path != nullptr ? path : "";
  while (!folders.empty()) {
    const size_t colon = folders.find(':');
    const std::string_view folder = folders.substr(0, colon);
    std::string candidate =
        (folder.empty() ? std::string(".") : std::string(folder)) + "/" + kSoundProgram;
    if (access(candidate.c_str(), X_OK) == 0) return candidate;
    folders.remove_prefix(colon == std::string_view::npos ? folders.size() : colon + 1);
  }
  return beside;
}

std::vector<std::string> Arguments(const std::string& program, const SoundJob& job, bool check) {
  std::vector<std::string> arguments = {program,
                                        "--soundfont",
                                        job.soundfont,
                                        "--type",
                                        SoundTypeName(job.type),
                                        "--messages",
                                        std::to_string(kMessagesFd)};
  if (check) arguments.emplace_back("--check");
  if (job.play) arguments.emplace_back("--play");
  if (job.quiet) arguments.emplace_back("--quiet");
  if (!job.audio.empty()) arguments.insert(arguments.end(), {"--audio", job.audio});
  char gain[32];
  std::snprintf(gain, sizeof(gain), "%.17g", job.gain_db);
  arguments.insert(arguments.end(), {"--gain", gain, "--label", job.label});
  return arguments;
}

// The MIDI file as an unnamed file in memory: the program reads it as its
// standard input, and a program that fails early leaves no pipe to break.
int MemoryFile(std::string_view bytes) {
  const int fd = memfd_create("mus-sound-midi", MFD_CLOEXEC);
  if (fd < 0) return -1;
  for (std::string_view rest = bytes; !rest.empty();) {
    const ssize_t written = write(fd, rest.data(), rest.size());
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) {
      close(fd);
      return -1;
    }
    rest.remove_prefix(static_cast<size_t>(written));
  }
  lseek(fd, 0, SEEK_SET);
  return fd;
}

output::Status Failure(const std::string& what) {
  return output::Status::Failure(std::string(kSoundProgram) + ": " + what + ": " +
                                 std::strerror(errno));
}

// Waits for `child` to end without taking its status first, so that no
// handler can pass a signal to another process that took its number.
int AwaitEnd(pid_t child) {
  siginfo_t ended{};
  while (waitid(P_PID, static_cast<id_t>(child), &ended, WEXITED | WNOWAIT) != 0 &&
         errno == EINTR) {
  }
  g_child.store(0);
  int status = 0;
  while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  return status;
}

// Starts `program` with the MIDI file on its standard input and the pipe's
// end `messages` as kMessagesFd, the signals held until its number is
// published, so that none can slip past the forwarding. Returns 0 or the
// error number.
int Spawn(const std::string& program, const std::vector<std::string>& arguments, int input,
          int messages, pid_t& child) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, input, STDIN_FILENO);
  posix_spawn_file_actions_adddup2(&actions, messages, kMessagesFd);
  std::vector<char*> argv;
  argv.reserve(arguments.size() + 1);
  for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);
  sigset_t held;
  sigset_t previous;
  sigemptyset(&held);
  for (int signal_number : kForwarded) sigaddset(&held, signal_number);
  pthread_sigmask(SIG_BLOCK, &held, &previous);
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  posix_spawnattr_setsigmask(&attributes, &previous);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK);
  const int spawned =
      posix_spawn(&child, program.c_str(), &actions, &attributes, argv.data(), environ);
  if (spawned == 0) g_child.store(child);
  pthread_sigmask(SIG_SETMASK, &previous, nullptr);
  posix_spawnattr_destroy(&attributes);
  posix_spawn_file_actions_destroy(&actions);
  return spawned;
}

// Everything read from `fd` up to its end.
std::string ReadToEnd(int fd) {
  std::string text;
  char block[4096];
  ssize_t count;
  while ((count = read(fd, block, sizeof(block))) > 0 || (count < 0 && errno == EINTR)) {
    if (count > 0) text.append(block, static_cast<size_t>(count));
  }
  return text;
}

// What the program's end `status` and its `message` tell.
output::Status Outcome(const std::string& program, int status, std::string message) {
  if (WIFEXITED(status) && WEXITSTATUS(status) == 0) return {};
  if (WIFEXITED(status) && WEXITSTATUS(status) == 1 && !message.empty()) {
    if (message.back() == '\n') message.pop_back();
    return output::Status::Failure(message);
  }
  const int signal_number = WIFSIGNALED(status) ? WTERMSIG(status)
                            : WIFEXITED(status) ? WEXITSTATUS(status) - 128
                                                : 0;
  if (signal_number == SIGPIPE) {
    // The sound's reader on standard output went away: the caller ends as
    // its own closed standard output would end it.
    raise(SIGPIPE);
    return Interrupted();
  }
  for (int forwarded : kForwarded) {
    if (signal_number == forwarded) return Interrupted();
  }
  if (WIFSIGNALED(status)) {
    return output::Status::Failure(program + " ended by signal " + std::to_string(signal_number));
  }
  return output::Status::Failure(program + " failed with exit status " +
                                 std::to_string(WEXITSTATUS(status)));
}

output::Status Run(const SoundJob& job, std::string_view midi, bool check) {
  ForwardSignals();
  const std::string program = FindSoundProgram();
  const int input = MemoryFile(midi);
  if (input < 0) return Failure("cannot hand over the MIDI file");
  int messages[2];
  if (pipe2(messages, O_CLOEXEC) != 0) {
    close(input);
    return Failure("cannot make a pipe");
  }
  g_child_messages.store(messages[0]);
  pid_t child = 0;
  const int spawned = Spawn(program, Arguments(program, job, check), input, messages[1], child);
  close(input);
  close(messages[1]);
  if (spawned != 0) {
    close(messages[0]);
    g_child_messages.store(-1);
    errno = spawned;
    return Failure("cannot start " + program);
  }
  std::string message = ReadToEnd(messages[0]);
  const int status = AwaitEnd(child);
  g_child_messages.store(-1);
  close(messages[0]);
  return Outcome(program, status, std::move(message));
}

}  // namespace

std::string ChooseSoundFont(const char* option) {
  if (option != nullptr) return option;
  const char* variable = std::getenv("MUS_SOUNDFONT");
  return variable != nullptr && *variable != '\0' ? variable : kDefaultSoundFont;
}

output::Status CheckSound(const SoundJob& job) { return Run(job, {}, true); }

output::Status MakeSound(const SoundJob& job, std::string_view midi) {
  return Run(job, midi, false);
}

}  // namespace previews
