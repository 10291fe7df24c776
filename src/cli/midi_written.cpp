#include "cli/midi_written.h"

#include <sstream>
#include <stdexcept>

#include "cli/interrupt.h"
#include "cli/located_report.h"
#include "notation/musicxml_writer.h"
#include "output/staged_file.h"
#include "previews/sound_renderer.h"

namespace mus {

namespace {

// Writes the MusicXML of `notation` to `path` through a temporary file, so
// a failure leaves no partial file. Returns what failed, empty when written.
std::string WriteNotation(const notation::Piece& notation, const std::string& path,
                          std::string& warnings) {
  std::ostringstream text;
  try {
    notation::WriteMusicXml(notation, text, [&warnings](const notation::Warning& warning) {
      warnings += notation::WarningText(warning) + "\n";
    });
  } catch (const std::invalid_argument& error) {
    return std::string("notation: ") + error.what();
  }
  std::string failure;
  if (!output::WriteWholeFile(path, text.str(), failure)) return failure;
  return {};
}

}  // namespace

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
    error = TakeFreshSynthesizer(sound);
    output::Status rendered =
        error.empty() ? sound->Make(source, {"", piece.wav_path}) : output::Status::Failure(error);
    if (!rendered.ok()) failures += "mus: " + rendered.message() + "\n";
  }
  StopIfInterrupted();
  if (!piece.musicxml_path.empty() && written.notation != nullptr) {
    std::string failure = written.notation_unusable.empty()
                              ? WriteNotation(*written.notation, piece.musicxml_path, warnings)
                              : "notation: " + written.notation_unusable;
    if (!failure.empty()) failures += FileReport(piece.musicxml_path, failure);
  }
  StopIfInterrupted();
  return failures;
}

}  // namespace mus
