// Renders a MIDI file through FluidSynth with a General MIDI SoundFont,
// faster than real time, and writes it levelled (see loudness.h) into a
// sound file. Rendering goes block by block and stops at the next block
// once asked to. Requires FluidSynth at run time only once Open() is called,
// libsndfile for the compressed types; one rendering at a time.
#pragma once

#include <atomic>
#include <functional>
#include <string>
#include <string_view>

#include "output/status.h"
#include "previews/fluidsynth_library.h"
#include "previews/progress_bar.h"
#include "previews/smf_reader.h"
#include "previews/sound_encoder.h"
#include "previews/sound_program.h"

namespace previews {

// Frames of interleaved left and right samples, as the synthesizer made them.
using SoundBlock = std::function<output::Status(const float* samples, size_t frames)>;

class SoundRenderer {
 public:
  // `stop` is looked at between blocks; once true, the work ends with a
  // failure that the caller knows as an interruption.
  explicit SoundRenderer(const std::atomic<bool>& stop) : stop_(stop) {}
  ~SoundRenderer();
  SoundRenderer(const SoundRenderer&) = delete;
  SoundRenderer& operator=(const SoundRenderer&) = delete;

  // Loads FluidSynth and the SoundFont at `soundfont_path` for sounds at
  // `sample_rate`. A failure names the file or library; only the default
  // SoundFont's also says what to install.
  output::Status Open(const std::string& soundfont_path, int sample_rate);

  // Plays `midi` (the file's bytes; `piece` is its reading) into `encoder`,
  // levelled and then moved by `gain_db`: until the piece ends, then until
  // the sound has died away or two more seconds have passed.
  output::Status Render(std::string_view midi, const MidiPiece& piece, double gain_db,
                        SoundEncoder& encoder, ProgressBar& progress);

  // Plays `midi` as Render() does, handing each block to `block` instead of
  // a file; `played` gets the fraction of the piece done after each.
  output::Status Synthesize(std::string_view midi, const MidiPiece& piece, const SoundBlock& block,
                            const std::function<void(long double played)>& played);

  FluidSynthLibrary& library() { return library_; }
  fluid_settings_t* settings() { return settings_; }
  fluid_synth_t* synth() { return synth_; }
  int sample_rate() const { return sample_rate_; }

 private:
  const std::atomic<bool>& stop_;
  FluidSynthLibrary library_;
  fluid_settings_t* settings_ = nullptr;
  fluid_synth_t* synth_ = nullptr;
  int sample_rate_ = 0;
};

}  // namespace previews
