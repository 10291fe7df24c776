#include "cli/midi_written.h"

#include "cli/interrupt.h"
#include "cli/located_report.h"
#include "cli/notation_output.h"
#include "previews/sound_renderer.h"

namespace mus {

std::string FurtherOutputs::Prepare() {
  request_.soundfont =
      previews::ChooseSoundFont(options_.soundfont.empty() ? nullptr : options_.soundfont.c_str());
  request_.quiet = options_.quiet || options_.each;
  std::string error;
  if (!pictures_.Prepare(request_, error)) return error;
  if (options_.wav.empty()) return {};
  request_.sound = true;
  ready_ = std::make_unique<previews::Previews>();
  if (!ready_->Prepare(request_, error)) return error;
  return {};
}

std::string FurtherOutputs::TakeFreshSynthesizer(std::unique_ptr<previews::Previews>& sound) {
  sound = std::move(ready_);
  if (sound != nullptr) return {};
  sound = std::make_unique<previews::Previews>();
  std::string error;
  if (!sound->Prepare(request_, error)) return error;
  return {};
}

std::string FurtherOutputs::AfterMidiWritten(const WrittenMidi& written, std::string& warnings) {
  const PiecePlan& piece = written.piece;
  std::string failures;
  std::string error;
  // Ctrl+C stops the run between outputs: each one written is whole.
  StopIfInterrupted();
  if (!piece.roll_path.empty() &&
      !pictures_.Make(piece.midi_path, written.midi.bytes, {piece.roll_path, ""}, error)) {
    failures += "mus: " + error + "\n";
  }
  StopIfInterrupted();
  if (!piece.wav_path.empty()) {
    // A SoundFont may take hundreds of megabytes: one loaded at a time.
    std::lock_guard<std::mutex> lock(sound_);
    std::unique_ptr<previews::Previews> sound;
    error = TakeFreshSynthesizer(sound);
    if (!error.empty() ||
        !sound->Make(piece.midi_path, written.midi.bytes, {"", piece.wav_path}, error)) {
      failures += "mus: " + error + "\n";
    }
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
  return failures;
}

}  // namespace mus
