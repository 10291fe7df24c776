// What a command line asks for, as MIDI files to make: each piece with its
// output paths and its tracks, each track with its score path, its name and
// the answers its dialogue would have been given. Checks every conflict
// before any work: a UsageError.
#pragma once

#include <string>
#include <vector>

#include "cli/cli_options.h"
#include "driver/track_settings.h"
#include "previews/sound_types.h"

namespace mus {

struct TrackPlan {
  std::string score_path;
  std::string name;  // the score file's name without its last extension
  TrackAnswers answers;
};

struct PiecePlan {
  std::string midi_path;
  std::string events_path;  // empty: the event text is not kept
  // The outputs made from the MIDI file; empty: not asked for.
  std::string roll_path;
  std::string wav_path;  // the sound file, of audio_type
  previews::SoundType audio_type = previews::SoundType::kWav;
  std::string musicxml_path;
  std::vector<TrackPlan> tracks;
};

// One piece of all scores, or with `each` one piece per score. In one piece
// an empty answer keeps the track before's setting, as the dialogue does;
// with `each` every piece starts from the start values, so its answers
// carry the options given since any score before it; --roll, --audio and
// --musicxml name files, or with `each` existing folders that get the
// MIDI file's name with .svg, the --audio-type's extension (.wav unless
// named), .musicxml. Raises UsageError for a score after the 16th without
// its own channel, such a folder that is not there, a sound file whose
// extension names no sound type, --play with `each`, an output path that
// two outputs share, and an output that would replace a score.
std::vector<PiecePlan> PlanPieces(const CommandLineOptions& options);

}  // namespace mus
