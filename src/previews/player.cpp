#include "previews/player.h"

#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <memory>

#include "previews/loudness.h"

namespace previews {
namespace {

// FluidSynth's own gain, as the renderer sets it.
constexpr double kSynthGain = 0.2;
// The audio outputs tried when FluidSynth's default does not open.
constexpr const char* kDrivers[] = {"pipewire", "pulseaudio", "alsa"};
constexpr int kPeriodFrames = 1024;
constexpr int kPeriods = 8;
constexpr long kTickNanoseconds = 100'000'000;
// How long the last notes may ring after the piece's end.
constexpr long double kReleaseSeconds = 1.5L;

std::string MinutesAndSeconds(long double seconds) {
  const auto whole = static_cast<long>(std::floor(std::max<long double>(seconds, 0)));
  const long rest = whole % 60;
  return std::to_string(whole / 60) + ":" + (rest < 10 ? "0" : "") + std::to_string(rest);
}

// Sleeps a tenth of a second; a signal ends the sleep early.
void Tick() {
  const timespec tick{0, kTickNanoseconds};
  nanosleep(&tick, nullptr);
}

void Show(const PlayRequest& request, const std::string& text) {
  if (!request.show_clock) return;
  const std::string line = "\r\x1b[K" + text;
  ssize_t ignored = write(STDERR_FILENO, line.data(), line.size());
  (void)ignored;
}

// The level of the sound file, measured by rendering the piece once, faster
// than real time.
output::Status MeasureGain(SoundRenderer& renderer, std::string_view midi, const MidiPiece& piece,
                           double gain_db, double& gain) {
  LoudnessMeter meter(renderer.sample_rate());
  const auto measure = [&meter](const float* samples, size_t frames) {
    meter.Add(samples, frames);
    return output::Status();
  };
  output::Status made = renderer.Synthesize(midi, piece, measure, [](long double) {});
  gain = LevellingGain(meter, gain_db);
  return made;
}

fluid_audio_driver_t* OpenDriver(FluidSynthLibrary& library, fluid_settings_t* settings,
                                 fluid_synth_t* synth) {
  // A piece played from a file needs no quick answer to a keyboard, but
  // must not stumble when the machine is busy: 8 periods of 1,024 frames
  // (0.19 s) in hand instead of FluidSynth's 16 of 64 (0.02 s).
  library.settings_setint(settings, "audio.period-size", kPeriodFrames);
  library.settings_setint(settings, "audio.periods", kPeriods);
  if (fluid_audio_driver_t* driver = library.new_audio_driver(settings, synth)) return driver;
  for (const char* name : kDrivers) {
    library.settings_setstr(settings, "audio.driver", name);
    if (fluid_audio_driver_t* driver = library.new_audio_driver(settings, synth)) return driver;
  }
  return nullptr;
}

}  // namespace

std::string ClockLine(const std::string& label, long double played, long double length) {
  // The length rounded, as the summary line shows it; the time played in
  // whole seconds gone, never past it.
  const long double shown_length = std::round(length);
  return label + "  " + MinutesAndSeconds(std::min(played, shown_length)) + " / " +
         MinutesAndSeconds(shown_length);
}

output::Status Play(SoundRenderer& renderer, std::string_view midi, const MidiPiece& piece,
                    const PlayRequest& request, const std::atomic<bool>& stop) {
  double gain = 1;
  if (output::Status measured = MeasureGain(renderer, midi, piece, request.gain_db, gain);
      !measured.ok()) {
    return measured;
  }
  FluidSynthLibrary& library = renderer.library();
  fluid_synth_t* synth = renderer.synth();
  library.synth_system_reset(synth);
  library.synth_set_gain(synth, static_cast<float>(kSynthGain * gain));
  // The player is made before the audio driver and so outlives it: the
  // driver's thread runs the player until the driver is deleted.
  const auto player_deleter = [&library](fluid_player_t* player) {
    library.player_stop(player);
    library.delete_player(player);
  };
  std::unique_ptr<fluid_player_t, decltype(player_deleter)> player(library.new_player(synth),
                                                                   player_deleter);
  if (player == nullptr ||
      library.player_add_mem(player.get(), midi.data(), midi.size()) != FLUID_OK) {
    return output::Status::Failure("FluidSynth cannot read the MIDI file");
  }
  // The player keeps following the samples made, now by the audio driver:
  // however late the sound server starts to take them, no note is lost.
  const auto driver_deleter = [&library](fluid_audio_driver_t* driver) {
    library.delete_audio_driver(driver);
  };
  std::unique_ptr<fluid_audio_driver_t, decltype(driver_deleter)> driver(
      OpenDriver(library, renderer.settings(), synth), driver_deleter);
  if (driver == nullptr) {
    return output::Status::Failure(
        "no sound device: FluidSynth opens no audio output (tried the default, PipeWire, "
        "PulseAudio and ALSA)");
  }
  const long double length = SecondsAt(piece, piece.end);
  library.player_play(player.get());
  std::string shown;
  while (library.player_get_status(player.get()) == FLUID_PLAYER_PLAYING && !stop.load()) {
    const int tick = std::max(0, library.player_get_current_tick(player.get()));
    const std::string clock =
        ClockLine(request.label, SecondsAt(piece, static_cast<uint32_t>(tick)), length);
    if (clock != shown) Show(request, clock);
    shown = clock;
    Tick();
  }
  // The last notes ring out.
  for (long double rung = 0; rung < kReleaseSeconds && !stop.load(); rung += 0.1L) Tick();
  Show(request, "");
  return stop.load() ? Interrupted() : output::Status();
}

}  // namespace previews
