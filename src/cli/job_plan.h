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
  std::string score_path;  // "-": standard input
  std::string name;        // the score file's name without its last extension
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
  std::string site_name;  // with --html: the piece's name in the site
  std::string page_path;  // with --html: its page, in the site's folder
  std::vector<TrackPlan> tracks;
  // Whether one of the outputs above goes to this program's standard output:
  // "-", or a path of the file standard output writes to (/dev/stdout into
  // a pipe). Found by PlanPieces with the rest of its checks.
  bool writes_standard_output = false;
  // Whether the plan found nothing at all at midi_path, not even a link, so
  // that its writer need not look again.
  bool midi_path_free = false;
};

// One piece of all scores, or with `each` one piece per score. In one piece
// an empty answer keeps the track before's setting, as the dialogue does;
// with `each` every piece starts from the start values, so its answers
// carry the options given since any score before it; --roll, --audio and
// --musicxml name files, or with `each` existing folders that get the
// MIDI file's name with .svg, the --audio-type's extension (.wav unless
// named), .musicxml. Raises UsageError for a score after the 16th without
// its own channel, such a folder that is not there, a sound file whose
// extension names no sound type, --play with `each`, two outputs that are
// one file (two on "-", standard output, among them; a character device
// such as /dev/null may be shared), and an output that is an input: a score
// or the SoundFont, compared as the files the paths lead to (device and
// inode, links followed).
// Standard input ("-") may be read once; a score from it is named as the
// file --name gives, or "stdin".
std::vector<PiecePlan> PlanPieces(const CommandLineOptions& options);

// A file a piece writes, and what it is ("MIDI file", "piano roll", ...).
struct PieceOutput {
  const std::string* path;  // valid while the piece is
  const char* what;
};

// Every output `piece` asks for, the MIDI file first: what the plan checks
// for collisions, and what -u and -n look at.
std::vector<PieceOutput> OutputsOf(const PiecePlan& piece);

}  // namespace mus
