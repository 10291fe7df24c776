#include "cli/midi_written.h"

#include <optional>

#include "cli/interrupt.h"
#include "cli/located_report.h"
#include "cli/notation_output.h"
#include "previews/sound_types.h"

namespace mus {

output::Status FurtherOutputs::Prepare(bool sound) {
  request_.soundfont = ChosenSoundFont(options_);
  request_.quiet = options_.quiet || options_.each;
  request_.gain_db = options_.gain_db;
  request_.sound = sound || options_.play;
  // With --each, --audio names a folder, whatever its name looks like.
  const std::optional<previews::SoundType> type =
      options_.each ? options_.audio_type
                    : previews::SoundTypeFor(options_.wav, options_.audio_type);
  return previews_.Prepare(request_, type.value_or(previews::SoundType::kWav));
}

output::Status FurtherOutputs::AfterMidiWritten(const WrittenMidi& written, std::string& warnings) {
  const PiecePlan& piece = written.piece;
  std::string failures;
  // Ctrl+C stops the run between outputs: each one written is whole.
  StopIfInterrupted();
  // The picture and the sound share one reading of the MIDI file.
  const bool sound = !piece.wav_path.empty() || options_.play;
  previews::PreviewSource source;
  output::Status read;
  if (!piece.roll_path.empty() || sound) {
    read = previews::ReadPreviewSource(piece.midi_path, written.midi.bytes(), source);
    if (!read.ok()) failures += "mus: " + read.message() + "\n";
  }
  if (read.ok() && !piece.roll_path.empty()) {
    output::Status drawn = previews_.Make(source, {piece.roll_path, ""});
    if (!drawn.ok()) failures += "mus: " + drawn.message() + "\n";
  }
  StopIfInterrupted();
  if (read.ok() && sound) {
    // A SoundFont may take hundreds of megabytes: one loaded at a time.
    std::lock_guard<std::mutex> lock(sound_);
    const previews::PreviewFiles files{"", piece.wav_path, piece.audio_type, options_.play};
    const output::Status made = previews_.Make(source, files);
    if (!made.ok()) failures += "mus: " + made.message() + "\n";
  }
  StopIfInterrupted();
  if (!piece.musicxml_path.empty() && written.notation != nullptr) {
    const output::Status notation =
        written.notation_unusable.empty()
            ? WriteNotationFile(*written.notation, piece.musicxml_path, warnings)
            : output::Status::Failure("notation: " + written.notation_unusable);
    if (!notation.ok()) failures += FileReport(piece.musicxml_path, notation.message());
  }
  StopIfInterrupted();
  return failures.empty() ? output::Status() : output::Status::Failure(failures);
}

}  // namespace mus
