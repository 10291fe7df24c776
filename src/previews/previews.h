// What a conversion may leave beside its MIDI file: a piano-roll picture
// (SVG) and a rendered sound (WAV). Both programs call this after each MIDI
// file they write. Requires FluidSynth at run time only for a sound.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "output/status.h"
#include "previews/smf_reader.h"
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

// A MIDI file just written, read once for every preview made of it.
struct PreviewSource {
  std::string midi_path;  // names the picture
  std::string_view midi;  // the file's bytes, which must outlive this
  MidiPiece piece;        // their reading without the notes, which NotesIn() plays
};

// Reads the MIDI file `midi` (its bytes) at `midi_path` into `source`.
// Fails with a message that names the file.
[[nodiscard]] output::Status ReadPreviewSource(std::string_view midi_path, std::string_view midi,
                                               PreviewSource& source);

class Previews {
 public:
  // Loads FluidSynth and the SoundFont when `request` wants a sound: before
  // any conversion, so that a missing SoundFont costs nothing. Fails with a
  // message naming the file or library and what to install.
  [[nodiscard]] output::Status Prepare(const PreviewRequest& request);

  // Makes `files` from `source`. Fails with a message that names the file
  // at fault. REQUIRES: Prepare() succeeded, with a sound when files.wav is
  // set.
  [[nodiscard]] output::Status Make(const PreviewSource& source, const PreviewFiles& files);

  // Make() for the MIDI file `midi` (its bytes) at `midi_path`.
  [[nodiscard]] output::Status Make(std::string_view midi_path, std::string_view midi,
                                    const PreviewFiles& files);

  // Make() for the MIDI file at `midi_path`, read back from there.
  [[nodiscard]] output::Status MakeFromFile(const std::string& midi_path,
                                            const PreviewFiles& files);

 private:
  bool quiet_ = false;
  std::unique_ptr<SoundRenderer> renderer_;
};

}  // namespace previews
