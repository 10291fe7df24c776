// What a conversion may leave beside its MIDI file: a piano-roll picture
// (SVG) and a rendered sound (WAV). Both programs call this after each MIDI
// file they write. Requires FluidSynth at run time only for a sound.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "previews/sound_renderer.h"

namespace previews {

struct PreviewRequest {
  bool sound = false;     // whether any sound will be asked for
  std::string soundfont;  // see ChooseSoundFont()
  bool quiet = false;     // no progress bar
};

struct PreviewFiles {
  std::string roll;  // the SVG to write; empty for none
  std::string wav;   // the WAV to write; empty for none
};

class Previews {
 public:
  // Loads FluidSynth and the SoundFont when `request` wants a sound: before
  // any conversion, so that a missing SoundFont costs nothing. Returns false
  // with a message naming the file or library and what to install.
  [[nodiscard]] bool Prepare(const PreviewRequest& request, std::string& error);

  // Makes `files` from the MIDI file `midi` (its bytes), whose path names
  // the picture. Returns false with a message that names the file at fault.
  // REQUIRES: Prepare() succeeded, with a sound when files.wav is set.
  [[nodiscard]] bool Make(std::string_view midi_path, std::string_view midi,
                          const PreviewFiles& files, std::string& error);

  // Make() for the MIDI file at `midi_path`, read back from there.
  [[nodiscard]] bool MakeFromFile(const std::string& midi_path, const PreviewFiles& files,
                                  std::string& error);

 private:
  bool quiet_ = false;
  std::unique_ptr<SoundRenderer> renderer_;
};

}  // namespace previews
