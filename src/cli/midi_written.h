// The one place where a finished MIDI file of the command-line mode goes
// on to the outputs made from it: the piano roll, the sound, the notation.
// Prepared once before any conversion, then called for every MIDI file
// written, after it is in place, from any thread.
#pragma once

#include <mutex>
#include <string>

#include "cli/cli_options.h"
#include "cli/job_plan.h"
#include "cli/piece_conversion.h"
#include "notation/notation_model.h"
#include "output/status.h"
#include "previews/previews.h"

namespace mus {

struct WrittenMidi {
  const PiecePlan& piece;  // the MIDI path, the scores, the further outputs' paths
  const PieceMidi& midi;   // the file's bytes and the converter's summary
  // Filled in by the conversion when piece.musicxml_path is set; with it,
  // what keeps it from being written (empty when nothing does).
  const notation::Piece* notation = nullptr;
  std::string notation_unusable;
};

class FurtherOutputs {
 public:
  // `options` gives the SoundFont and -q; with --each no rendering draws a
  // bar of its own, as the run shows one for all files.
  explicit FurtherOutputs(const CommandLineOptions& options) : options_(options) {}

  // Checks that the sound program can load FluidSynth, libsndfile and the
  // SoundFont when `sound` (a piece has a sound to make) or --play. Fails
  // with a message naming the file or library.
  [[nodiscard]] output::Status Prepare(bool sound);

  // Makes the further outputs that `written.piece` names. Fails with the
  // report lines of what failed ("mus: PATH: what\n"); the MIDI file stays
  // either way. The notation's warnings go to
  // `warnings` as report lines. Raises RunTimeError::Break() between
  // outputs and at the end once interrupted.
  [[nodiscard]] output::Status AfterMidiWritten(const WrittenMidi& written, std::string& warnings);

 private:
  const CommandLineOptions& options_;
  previews::PreviewRequest request_;
  previews::Previews previews_;
  std::mutex sound_;  // one sound program, with its SoundFont in memory, at a time
};

}  // namespace mus
