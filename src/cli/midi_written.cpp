#include "cli/midi_written.h"

#include "cli/interrupt.h"
#include "cli/located_report.h"
#include "cli/notation_output.h"
#include "previews/sound_renderer.h"

namespace mus {

output::Status FurtherOutputs::Prepare(bool sound) {
  request_.soundfont =
      previews::ChooseSoundFont(options_.soundfont.empty() ? nullptr : options_.soundfont.c_str());
  request_.quiet = options_.quiet || options_.each;
  output::Status pictures = pictures_.Prepare(request_);
  if (!pictures.ok() || !sound) return pictures;
  request_.sound = true;
  ready_ = std::make_unique<previews::Previews>();
  return ready_->Prepare(request_);
}

output::Status FurtherOutputs::TakeFreshSynthesizer(std::unique_ptr<previews::Previews>& sound) {
  sound = std::move(ready_);
  if (sound != nullptr) return {};
  sound = std::make_unique<previews::Previews>();
  return sound->Prepare(request_);
}

output::Status FurtherOutputs::AfterMidiWritten(const WrittenMidi& written, std::string& warnings) {
  const PiecePlan& piece = written.piece;
  std::string failures;
  // Ctrl+C stops the run between outputs: each one written is whole.
  StopIfInterrupted();
  // The picture and the sound share one reading of the MIDI file.
  previews::PreviewSource source;
  output::Status read;
  if (!piece.roll_path.empty() || !piece.wav_path.empty()) {
    read = previews::ReadPreviewSource(piece.midi_path, written.midi.bytes, source);
    if (!read.ok()) failures += "mus: " + read.message() + "\n";
  }
  if (read.ok() && !piece.roll_path.empty()) {
    output::Status drawn = pictures_.Make(source, {piece.roll_path, ""});
    if (!drawn.ok()) failures += "mus: " + drawn.message() + "\n";
  }
  StopIfInterrupted();
  if (read.ok() && !piece.wav_path.empty()) {
    // A SoundFont may take hundreds of megabytes: one loaded at a time.
    std::lock_guard<std::mutex> lock(sound_);
    std::unique_ptr<previews::Previews> sound;
    output::Status rendered = TakeFreshSynthesizer(sound);
    if (rendered.ok()) rendered = sound->Make(source, {"", piece.wav_path});
    if (!rendered.ok()) failures += "mus: " + rendered.message() + "\n";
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
