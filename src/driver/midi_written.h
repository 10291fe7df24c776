// The one place where a finished MIDI file of the command-line mode goes
// on to the outputs made from it (piano roll, sound, notation, as they are
// built): called once for every MIDI file written, after it is in place.
#pragma once

#include <string>

#include "driver/cli_options.h"
#include "driver/job_plan.h"
#include "driver/piece_conversion.h"

namespace mus {

struct WrittenMidi {
  const PiecePlan& piece;  // the MIDI path, the scores and their answers
  const PieceMidi& midi;   // the file's bytes and the converter's summary
};

// Makes the further outputs that `options` ask for. Returns what failed,
// empty when nothing did; the MIDI file stays either way.
std::string AfterMidiWritten(const WrittenMidi& written, const CommandLineOptions& options);

}  // namespace mus
