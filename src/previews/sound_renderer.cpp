#include "previews/sound_renderer.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "output/shown_name.h"
#include "previews/loudness.h"
#include "previews/sound_block_worker.h"
#include "previews/sound_scratch.h"

namespace previews {
namespace {

constexpr const char* kSoundFontPackages =
    " (install timgm6mb-soundfont or fluid-soundfont-gm, or name a SoundFont with --soundfont "
    "or MUS_SOUNDFONT)";
// Frames per synthesis call: small enough to stop soon after the sound has
// died away, or after a signal, large enough to keep the calls cheap.
constexpr int kBlockFrames = 4096;
constexpr long double kReleaseSeconds = 2;
// FluidSynth's own gain: the levelling sets the final one.
constexpr double kSynthGain = 0.2;
// A block is silent when no sample reaches this (about -110 dB below
// FluidSynth's full scale): quieter than any levelled 16-bit sample.
constexpr float kSilence = 3e-6F;

// Closes a file descriptor when the scope ends.
class Descriptor {
 public:
  explicit Descriptor(int fd) : fd_(fd) {}
  ~Descriptor() {
    if (fd_ >= 0) close(fd_);
  }
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  int fd() const { return fd_; }

 private:
  int fd_;
};

// What a SoundFont's failure adds: the packages to install, for the default
// path only, since a SoundFont the user named is theirs to fix.
std::string Hint(const std::string& path) {
  return path == kDefaultSoundFont ? kSoundFontPackages : "";
}

// A SoundFont must be a regular file that starts as one: opened without
// waiting (a FIFO would block), its head read.
output::Status CheckSoundFont(const std::string& path) {
  const auto unreadable = [&path](const std::string& reason) {
    return output::Status::Failure(output::ShownName(path) + ": cannot read SoundFont: " + reason +
                                   Hint(path));
  };
  const Descriptor file(open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
  struct stat info {};
  if (file.fd() < 0 || fstat(file.fd(), &info) != 0) return unreadable(std::strerror(errno));
  if (S_ISDIR(info.st_mode)) return unreadable(std::strerror(EISDIR));
  if (!S_ISREG(info.st_mode)) return unreadable("not a regular file");
  char head[12];
  const ssize_t count = read(file.fd(), head, sizeof(head));
  if (count < 0) return unreadable(std::strerror(errno));
  if (count != sizeof(head) || std::memcmp(head, "RIFF", 4) != 0 ||
      std::memcmp(head + 8, "sfbk", 4) != 0) {
    return output::Status::Failure(output::ShownName(path) + ": not a SoundFont" + Hint(path));
  }
  return {};
}

bool Sounding(const std::vector<float>& samples) {
  return std::any_of(samples.begin(), samples.end(),
                     [](float sample) { return std::fabs(sample) >= kSilence; });
}

std::string_view Bytes(const float* samples, size_t count) {
  return {reinterpret_cast<const char*>(samples), count * sizeof(float)};
}

}  // namespace

SoundRenderer::~SoundRenderer() {
  if (synth_ != nullptr) library_.delete_synth(synth_);
  if (settings_ != nullptr) library_.delete_settings(settings_);
}

output::Status SoundRenderer::Open(const std::string& soundfont_path, int sample_rate) {
  std::string error;
  if (!library_.Load(error)) return output::Status::Failure(error);
  if (output::Status checked = CheckSoundFont(soundfont_path); !checked.ok()) return checked;
  settings_ = library_.new_settings();
  if (settings_ == nullptr) return output::Status::Failure("FluidSynth: cannot make its settings");
  sample_rate_ = sample_rate;
  library_.settings_setnum(settings_, "synth.sample-rate", sample_rate);
  // The player follows the samples written, not the clock: faster than
  // real time, and exact whatever the machine's load.
  library_.settings_setstr(settings_, "player.timing-source", "sample");
  library_.settings_setint(settings_, "synth.lock-memory", 0);
  library_.settings_setnum(settings_, "synth.gain", kSynthGain);
  synth_ = library_.new_synth(settings_);
  if (synth_ == nullptr) return output::Status::Failure("FluidSynth: cannot make a synthesizer");
  if (library_.synth_sfload(synth_, soundfont_path.c_str(), 1) == FLUID_FAILED) {
    return output::Status::Failure(soundfont_path + ": cannot load SoundFont" +
                                   Hint(soundfont_path));
  }
  return {};
}

output::Status SoundRenderer::Synthesize(std::string_view midi, const MidiPiece& piece,
                                         const SoundBlock& block,
                                         const std::function<void(long double)>& played) {
  const auto deleter = [this](fluid_player_t* player) { library_.delete_player(player); };
  std::unique_ptr<fluid_player_t, decltype(deleter)> player(library_.new_player(synth_), deleter);
  if (player == nullptr ||
      library_.player_add_mem(player.get(), midi.data(), midi.size()) != FLUID_OK) {
    return output::Status::Failure("FluidSynth cannot read the MIDI file");
  }
  library_.synth_system_reset(synth_);
  library_.player_play(player.get());
  const long double piece_frames = SecondsAt(piece, piece.end) * sample_rate_;
  const auto last_frame =
      static_cast<uint64_t>(std::ceil(piece_frames + kReleaseSeconds * sample_rate_));
  std::vector<float> samples;
  uint64_t frames = 0;
  while (frames < last_frame) {
    if (stop_.load()) return Interrupted();
    const auto count = static_cast<int>(std::min<uint64_t>(kBlockFrames, last_frame - frames));
    samples.resize(static_cast<size_t>(count) * 2);
    library_.synth_write_float(synth_, count, samples.data(), 0, 2, samples.data(), 1, 2);
    const bool ended =
        frames >= piece_frames && library_.player_get_status(player.get()) != FLUID_PLAYER_PLAYING;
    if (ended && !Sounding(samples)) break;
    if (output::Status taken = block(samples.data(), static_cast<size_t>(count)); !taken.ok()) {
      return taken;
    }
    frames += static_cast<uint64_t>(count);
    played(frames / std::max<long double>(piece_frames, 1));
  }
  return {};
}

output::Status SoundRenderer::Render(std::string_view midi, const MidiPiece& piece, double gain_db,
                                     SoundEncoder& encoder, ProgressBar& progress) {
  // First the piece is made and measured, kept as floating point in a
  // scratch file; then it is levelled into the sound file. Half the bar
  // each.
  if (output::Status opened = encoder.Open(); !opened.ok()) return opened;
  SoundScratch samples;
  if (output::Status opened = samples.Open(); !opened.ok()) return opened;
  LoudnessMeter meter(sample_rate_);
  const auto keep = [&](const float* block, size_t frames) {
    meter.Add(block, frames);
    return samples.WriteAt(Bytes(block, frames * 2), samples.size());
  };
  const auto played = [&progress](long double fraction) {
    progress.Update(std::min<long double>(fraction, 1) / 2);
  };
  const auto located = [&encoder](const output::Status& status) {
    return output::Status::Failure(encoder.path() + ": " + status.message());
  };
  SoundBlockWorker worker(keep);
  const auto give = [&worker](const float* block, size_t frames) {
    return worker.Give(block, frames);
  };
  output::Status made = Synthesize(midi, piece, give, played);
  output::Status kept = worker.Finish();
  if (!made.ok()) return stop_.load() ? made : located(made);
  if (!kept.ok()) return located(kept);
  const auto gain = static_cast<float>(LevellingGain(meter, gain_db));
  const uint64_t frames = static_cast<uint64_t>(samples.size()) / (2 * sizeof(float));
  if (output::Status begun = encoder.Begin(sample_rate_, frames); !begun.ok()) return begun;
  std::vector<float> block(size_t{kBlockFrames} * 2);
  for (uint64_t done = 0; done < frames;) {
    if (stop_.load()) return Interrupted();
    const auto count = static_cast<size_t>(std::min<uint64_t>(kBlockFrames, frames - done));
    size_t read = 0;
    const auto at = static_cast<off_t>(done * 2 * sizeof(float));
    if (output::Status status = samples.ReadAt(reinterpret_cast<char*>(block.data()),
                                               count * 2 * sizeof(float), at, read);
        !status.ok()) {
      return located(status);
    }
    for (size_t i = 0; i < count * 2; ++i) block[i] *= gain;
    if (output::Status written = encoder.Write(block.data(), count); !written.ok()) return written;
    done += count;
    progress.Update(0.5L + static_cast<long double>(done) / static_cast<long double>(frames) / 2);
  }
  return encoder.Finish();
}

}  // namespace previews
