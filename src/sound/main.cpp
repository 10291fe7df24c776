// mus-sound: the sound of a MIDI file for mus and t2mf, which start it only
// when a sound is asked for, so that they themselves stay static programs
// without FluidSynth. It reads the MIDI file's bytes on standard input and
// renders them into a sound file, or plays them, or only checks that it
// can (--check). A failure is one line on the descriptor given by
// --messages, which the caller reports in its own name; the progress bar
// and the clock are drawn on standard error. Signals stop the work between
// two blocks, leaving no partial file: exit 128 + the signal.
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <string>
#include <string_view>

#include "previews/player.h"
#include "previews/progress_bar.h"
#include "previews/smf_reader.h"
#include "previews/sndfile_library.h"
#include "previews/sound_encoder.h"
#include "previews/sound_renderer.h"
#include "previews/sound_types.h"

namespace {

constexpr int kExitFailure = 1;
constexpr int kExitUsage = 2;

std::atomic<bool> g_stop = false;
std::atomic<int> g_signal = 0;

void NoteSignal(int signal_number) {
  g_signal.store(signal_number);
  g_stop.store(true);
}

// Without SA_RESTART, so that a read or a sleep ends at the signal. A
// reader of the sound on standard output that goes away (SIGPIPE) stops the
// work the same way, the write failing; ignored, it is a write error.
void CatchSignals() {
  struct sigaction action {};
  action.sa_handler = NoteSignal;
  sigemptyset(&action.sa_mask);
  for (int signal_number : {SIGINT, SIGTERM, SIGHUP, SIGPIPE}) {
    struct sigaction previous {};
    if (sigaction(signal_number, nullptr, &previous) == 0 && previous.sa_handler != SIG_IGN) {
      sigaction(signal_number, &action, nullptr);
    }
  }
}

struct Request {
  bool check = false;
  bool play = false;
  bool quiet = false;
  std::string soundfont;
  std::string audio;  // empty: no file
  previews::SoundType type = previews::SoundType::kWav;
  double gain_db = 0;
  std::string label;
  int messages = STDERR_FILENO;
};

bool ReadRequest(int argc, char** argv, Request& request) {
  for (int i = 1; i < argc; ++i) {
    const std::string_view option = argv[i];
    if (option == "--check") {
      request.check = true;
      continue;
    }
    if (option == "--play") {
      request.play = true;
      continue;
    }
    if (option == "--quiet") {
      request.quiet = true;
      continue;
    }
    if (i + 1 >= argc) return false;
    const char* value = argv[++i];
    if (option == "--soundfont") {
      request.soundfont = value;
    } else if (option == "--audio") {
      request.audio = value;
    } else if (option == "--type") {
      const auto type = previews::SoundTypeNamed(value);
      if (!type) return false;
      request.type = *type;
    } else if (option == "--gain") {
      request.gain_db = std::strtod(value, nullptr);
    } else if (option == "--label") {
      request.label = value;
    } else if (option == "--messages") {
      request.messages = std::atoi(value);
    } else {
      return false;
    }
  }
  return !request.soundfont.empty();
}

// The caller's MIDI file, whole.
bool ReadInput(std::string& midi) {
  char block[65536];
  for (;;) {
    const ssize_t count = read(STDIN_FILENO, block, sizeof(block));
    if (count < 0 && errno == EINTR && !g_stop.load()) continue;
    if (count < 0) return false;
    if (count == 0) return true;
    midi.append(block, static_cast<size_t>(count));
  }
}

int Fail(const Request& request, const std::string& message) {
  if (g_stop.load()) return 128 + g_signal.load();
  const std::string line = message + "\n";
  ssize_t ignored = write(request.messages, line.data(), line.size());
  (void)ignored;
  return kExitFailure;
}

int Run(const Request& request) {
  previews::SndfileLibrary sndfile;
  if (request.type != previews::SoundType::kWav && !request.play) {
    if (output::Status loaded = sndfile.Load(); !loaded.ok()) {
      return Fail(request, loaded.message());
    }
  }
  previews::SoundRenderer renderer(g_stop);
  const int rate = request.play ? 44100 : previews::SampleRateOf(request.type);
  if (output::Status opened = renderer.Open(request.soundfont, rate); !opened.ok()) {
    return Fail(request, opened.message());
  }
  if (request.check) return 0;
  std::string midi;
  if (!ReadInput(midi)) return Fail(request, "cannot read the MIDI file from its caller");
  previews::MidiPiece piece;
  std::string reason;
  if (!previews::ReadSmfOutline(midi, piece, reason)) return Fail(request, reason);
  const bool terminal = previews::ProgressAllowed(STDERR_FILENO, request.quiet);
  output::Status done;
  if (request.play) {
    done =
        previews::Play(renderer, midi, piece, {request.gain_db, request.label, terminal}, g_stop);
  } else {
    previews::ProgressBar progress(STDERR_FILENO, terminal, request.label);
    previews::SoundEncoder encoder(sndfile, request.audio, request.type);
    done = renderer.Render(midi, piece, request.gain_db, encoder, progress);
  }
  if (!done.ok()) return Fail(request, done.message());
  return g_stop.load() ? 128 + g_signal.load() : 0;
}

}  // namespace

int main(int argc, char** argv) {
  CatchSignals();
  Request request;
  if (!ReadRequest(argc, argv, request)) {
    static constexpr char kUsage[] =
        "usage: mus-sound --soundfont FILE [--check] [--audio FILE --type TYPE | --play]\n"
        "                 [--gain DB] [--label TEXT] [--quiet] [--messages FD] < MIDI\n"
        "mus and t2mf start this program for their --audio and --play options.\n";
    ssize_t ignored = write(STDERR_FILENO, kUsage, sizeof(kUsage) - 1);
    (void)ignored;
    return kExitUsage;
  }
  if (request.messages != STDERR_FILENO) fcntl(request.messages, F_SETFD, FD_CLOEXEC);
  return Run(request);
}
