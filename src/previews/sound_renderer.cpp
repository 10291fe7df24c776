#include "previews/sound_renderer.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "output/staged_file.h"
#include "previews/wav_format.h"

namespace previews {
namespace {

constexpr const char* kSoundFontPackages =
    "install timgm6mb-soundfont or fluid-soundfont-gm, or name a SoundFont with --soundfont "
    "or MUS_SOUNDFONT";
// Frames per synthesis call: small enough to stop soon after the sound has
// died away, large enough to keep the calls cheap.
constexpr int kBlockFrames = 1024;
constexpr long double kReleaseSeconds = 2;
constexpr double kGain = 0.6;

// Closes a file descriptor when the scope ends.
class Descriptor {
 public:
  explicit Descriptor(int fd) : fd_(fd) {}
  ~Descriptor() {
    if (fd_ >= 0) {
      close(fd_);
    }
  }
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  int fd() const { return fd_; }

 private:
  int fd_;
};

// Samples in -1 to 1 as 16-bit little-endian PCM, rounded without dither so
// that silence stays exact zeros.
bool AppendPcm(const std::vector<float>& samples, std::string& out) {
  bool sounding = false;
  for (const float sample : samples) {
    const long double scaled = std::clamp<long double>(sample, -1, 1) * 32767.0L;
    const auto value = static_cast<int16_t>(std::lround(static_cast<double>(scaled)));
    sounding = sounding || value != 0;
    out.push_back(static_cast<char>(value & 0xFF));
    out.push_back(static_cast<char>((value >> 8) & 0xFF));
  }
  return sounding;
}

}  // namespace

std::string ChooseSoundFont(const char* option) {
  if (option != nullptr) {
    return option;
  }
  const char* variable = std::getenv("MUS_SOUNDFONT");
  return variable != nullptr && *variable != '\0' ? variable : kDefaultSoundFont;
}

SoundRenderer::~SoundRenderer() {
  if (synth_ != nullptr) {
    library_.delete_synth(synth_);
  }
  if (settings_ != nullptr) {
    library_.delete_settings(settings_);
  }
}

bool SoundRenderer::CheckSoundFont(const std::string& path, std::string& error) const {
  const Descriptor file(open(path.c_str(), O_RDONLY | O_CLOEXEC));
  char head[12];
  ssize_t count = -1;
  if (file.fd() >= 0) {
    count = read(file.fd(), head, sizeof(head));
  }
  if (count < 0) {
    error =
        path + ": cannot read SoundFont: " + std::strerror(errno) + " (" + kSoundFontPackages + ")";
    return false;
  }
  if (count != sizeof(head) || std::memcmp(head, "RIFF", 4) != 0 ||
      std::memcmp(head + 8, "sfbk", 4) != 0) {
    error = path + ": not a SoundFont (" + kSoundFontPackages + ")";
    return false;
  }
  return true;
}

bool SoundRenderer::Open(const std::string& soundfont_path, std::string& error) {
  if (!library_.Load(error)) {
    return false;
  }
  if (!CheckSoundFont(soundfont_path, error)) {
    return false;
  }
  settings_ = library_.new_settings();
  if (settings_ == nullptr) {
    error = "FluidSynth: cannot make its settings";
    return false;
  }
  library_.settings_setnum(settings_, "synth.sample-rate", kWavSampleRate);
  // The player follows the samples written, not the clock: faster than
  // real time, and exact whatever the machine's load.
  library_.settings_setstr(settings_, "player.timing-source", "sample");
  library_.settings_setint(settings_, "synth.lock-memory", 0);
  // FluidSynth's default gain of 0.2 leaves a solo line far below full
  // scale; this still leaves room for a dozen loud voices at once.
  library_.settings_setnum(settings_, "synth.gain", kGain);
  synth_ = library_.new_synth(settings_);
  if (synth_ == nullptr) {
    error = "FluidSynth: cannot make a synthesizer";
    return false;
  }
  if (library_.synth_sfload(synth_, soundfont_path.c_str(), 1) == FLUID_FAILED) {
    error = soundfont_path + ": cannot load SoundFont (" + kSoundFontPackages + ")";
    return false;
  }
  return true;
}

bool SoundRenderer::Render(std::string_view midi, const MidiPiece& piece,
                           const std::string& wav_path, ProgressBar& progress, std::string& error) {
  const auto deleter = [this](fluid_player_t* player) { library_.delete_player(player); };
  std::unique_ptr<fluid_player_t, decltype(deleter)> player(library_.new_player(synth_), deleter);
  if (player == nullptr ||
      library_.player_add_mem(player.get(), midi.data(), midi.size()) != FLUID_OK) {
    error = wav_path + ": FluidSynth cannot read the MIDI file";
    return false;
  }
  output::StagedFile file(wav_path);
  if (!file.Create() || !file.Write(WavHeader(UINT32_MAX))) {
    error = wav_path + ": " + file.error();
    return false;
  }
  library_.synth_system_reset(synth_);
  library_.player_play(player.get());
  const long double piece_frames = SecondsAt(piece, piece.end) * kWavSampleRate;
  const auto last_frame =
      static_cast<uint64_t>(std::ceil(piece_frames + kReleaseSeconds * kWavSampleRate));
  std::vector<float> samples(size_t{kBlockFrames} * kWavChannels);
  std::string pcm;
  uint64_t frames = 0;
  while (frames < last_frame) {
    const auto block = static_cast<int>(std::min<uint64_t>(kBlockFrames, last_frame - frames));
    samples.resize(static_cast<size_t>(block) * kWavChannels);
    library_.synth_write_float(synth_, block, samples.data(), 0, 2, samples.data(), 1, 2);
    pcm.clear();
    const bool sounding = AppendPcm(samples, pcm);
    const bool played =
        frames >= piece_frames && library_.player_get_status(player.get()) != FLUID_PLAYER_PLAYING;
    if (played && !sounding) {
      break;
    }
    if (!file.Write(pcm)) {
      error = wav_path + ": " + file.error();
      return false;
    }
    frames += static_cast<uint64_t>(block);
    progress.Update(frames / std::max<long double>(piece_frames, 1));
  }
  if ((file.seekable() && !file.WriteAt(WavHeader(frames), 0)) || !file.Commit()) {
    error = wav_path + ": " + file.error();
    return false;
  }
  return true;
}

}  // namespace previews
