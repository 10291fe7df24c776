// Renders a MIDI file to a WAV file through FluidSynth with a General MIDI
// SoundFont, faster than real time. Requires FluidSynth at run time only
// once Open() is called; one rendering at a time per renderer.
#pragma once

#include <string>
#include <string_view>

#include "previews/fluidsynth_library.h"
#include "previews/progress_bar.h"
#include "previews/smf_reader.h"

namespace previews {

// The SoundFont that Debian's General MIDI SoundFont packages provide.
inline constexpr const char* kDefaultSoundFont = "/usr/share/sounds/sf2/default-GM.sf2";

// The SoundFont to use: `option` when given, else $MUS_SOUNDFONT when set
// and not empty, else the default.
std::string ChooseSoundFont(const char* option);

class SoundRenderer {
 public:
  SoundRenderer() = default;
  ~SoundRenderer();
  SoundRenderer(const SoundRenderer&) = delete;
  SoundRenderer& operator=(const SoundRenderer&) = delete;

  // Loads FluidSynth and the SoundFont at `soundfont_path`. Returns false
  // with a message that names the file or library and what to install.
  [[nodiscard]] bool Open(const std::string& soundfont_path, std::string& error);

  // Plays `midi` (the file's bytes; `piece` is its reading) into a WAV file
  // at `wav_path`: until the piece ends, then until the sound has died away
  // or two more seconds have passed. Returns false with a message.
  [[nodiscard]] bool Render(std::string_view midi, const MidiPiece& piece,
                            const std::string& wav_path, ProgressBar& progress, std::string& error);

 private:
  bool CheckSoundFont(const std::string& path, std::string& error) const;

  FluidSynthLibrary library_;
  fluid_settings_t* settings_ = nullptr;
  fluid_synth_t* synth_ = nullptr;
};

}  // namespace previews
