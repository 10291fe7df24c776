// What a conversion may leave beside its MIDI file: a piano-roll picture
// (SVG), a rendered sound file, and the piece played now. Both programs
// call this after each MIDI file they write. Sounds are made by the sound
// program (sound_program.h), started only when one is asked for.
#pragma once

#include <string>
#include <string_view>

#include "output/status.h"
#include "previews/smf_reader.h"
#include "previews/sound_types.h"

namespace previews {

struct PreviewRequest {
  bool sound = false;     // whether any sound (a file or playing) will be asked for
  std::string soundfont;  // see ChooseSoundFont()
  double gain_db = 0;     // --gain: moves the level of every sound
  bool quiet = false;     // no progress bar, no clock
};

struct PreviewFiles {
  std::string roll;  // the SVG to write; empty for none
  std::string wav;   // the sound file to write ("-": standard output); empty for none
  SoundType audio_type = SoundType::kWav;  // the sound file's type
  bool play = false;                       // play the piece now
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
  // Checks, when `request` wants a sound, that FluidSynth, libsndfile for
  // `audio_type` and the SoundFont load: before any conversion, so that a
  // missing SoundFont costs nothing. Fails with a message naming the file
  // or library.
  [[nodiscard]] output::Status Prepare(const PreviewRequest& request,
                                       SoundType audio_type = SoundType::kWav);

  // Makes `files` from `source`. Fails with a message that names the file
  // at fault; a sound stopped by a signal fails with Interrupted()'s
  // message. REQUIRES: Prepare() succeeded, with a sound when files.wav or
  // files.play is set.
  [[nodiscard]] output::Status Make(const PreviewSource& source, const PreviewFiles& files);

  // Make() for the MIDI file `midi` (its bytes) at `midi_path`.
  [[nodiscard]] output::Status Make(std::string_view midi_path, std::string_view midi,
                                    const PreviewFiles& files);

  // Make() for the MIDI file at `midi_path`, read back from there.
  [[nodiscard]] output::Status MakeFromFile(const std::string& midi_path,
                                            const PreviewFiles& files);

 private:
  PreviewRequest request_;
};

}  // namespace previews
