#include "cli/midi_written.h"

#include <optional>
#include <sstream>
#include <stdexcept>

#include "cli/interrupt.h"
#include "cli/located_report.h"
#include "notation/musicxml_writer.h"
#include "output/staged_file.h"
#include "previews/sound_program.h"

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
  request_.gain_db = options_.gain_db;
  request_.sound = !options_.wav.empty() || options_.play;
  std::string error;
  // With --each, --audio names a folder, whatever its name looks like.
  const std::optional<previews::SoundType> type =
      options_.each ? options_.audio_type
                    : previews::SoundTypeFor(options_.wav, options_.audio_type);
  if (!previews_.Prepare(request_, error, type.value_or(previews::SoundType::kWav))) return error;
  return {};
}

std::string FurtherOutputs::AfterMidiWritten(const WrittenMidi& written, std::string& warnings) {
  const PiecePlan& piece = written.piece;
  std::string failures;
  std::string error;
  // Ctrl+C stops the run between outputs: each one written is whole.
  StopIfInterrupted();
  if (!piece.roll_path.empty() &&
      !previews_.Make(piece.midi_path, written.midi.bytes, {piece.roll_path, ""}, error)) {
    failures += "mus: " + error + "\n";
  }
  StopIfInterrupted();
  if (!piece.wav_path.empty() || options_.play) {
    // A SoundFont may take hundreds of megabytes: one loaded at a time.
    std::lock_guard<std::mutex> lock(sound_);
    const previews::PreviewFiles sound{"", piece.wav_path, piece.audio_type, options_.play};
    if (!previews_.Make(piece.midi_path, written.midi.bytes, sound, error)) {
      // A sound stopped by the run's signal ends the run, no failure.
      if (error == previews::Interrupted().message()) StopIfInterrupted();
      failures += "mus: " + error + "\n";
    }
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
