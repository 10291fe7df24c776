// The command line of mus in its command-line mode: the options, each
// checked, and the score files with the per-track options given before
// each. Knows nothing of files; a wrong command line is a UsageError.
#pragma once

#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "driver/track_settings.h"
#include "previews/sound_types.h"

namespace mus {

// A command line that cannot be run; the message names the option.
class UsageError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// A score and the track options given since the score before it, as the
// answers of its track dialogue (empty: none given, the dialogue's Enter).
struct ScoreArgument {
  std::string path;
  TrackAnswers answers;
};

struct CommandLineOptions {
  bool help = false;
  bool version = false;
  bool each = false;
  std::string output;     // -o; empty: beside the first score
  std::string directory;  // -d; empty: beside each score
  std::string events;     // --events; empty: the event text is not kept
  float tempo_multiplier = 1;
  bool transcript = false;
  bool quiet = false;
  int jobs = 0;  // 0: one per processor
  // Further outputs of each MIDI file; with --each, folders. Empty: none.
  std::string roll;       // --roll: the piano-roll picture (SVG)
  std::string wav;        // --audio (or --wav): the rendered sound, "-" standard output
  std::string soundfont;  // --soundfont; empty: $MUS_SOUNDFONT or the default
  // --audio-type: the sound's type for "-", a name without an extension
  // and --each's folder; none: WAV.
  std::optional<previews::SoundType> audio_type;
  double gain_db = 0;    // --gain: moves the level of the sound
  bool play = false;     // --play: play the piece once it is written
  std::string musicxml;  // --musicxml: the notation
  std::string html;      // --html: the folder of the site; empty: none

  // Which scores are converted, and from where.
  bool update = false;      // -u: only scores with an output missing or older
  bool no_clobber = false;  // -n: a score with any output already there is skipped
  bool dry_run = false;     // --dry-run: tell what would be written, write nothing
  std::string stdin_name;   // --name: the file name standard input stands for
  // --check: every problem of the scores reported, nothing written.
  bool check = false;
  bool strict = false;  // --strict: with --check, warnings count as errors
  bool json = false;    // --json: with --check, one JSON object per problem
  std::string title;    // --title: the notation's title; empty: from the first score
  std::string key;      // --key: the notation's key signature; empty: inferred
  std::vector<ScoreArgument> scores;
};

// Reads argv[1..argc-1]. Values are checked: channel 1 to 16, program and
// volume 0 to 127, octave shift a whole number from -10 to 10, a tempo that
// reads as a positive number, jobs 1 to 1024. A per-track option must be
// followed by a score; "--" ends the options; "-" is a score, standard
// input.
CommandLineOptions ParseCommandLine(int argc, const char* const* argv);

// The SoundFont the run uses: --soundfont, else $MUS_SOUNDFONT, else the
// default (previews::ChooseSoundFont).
std::string ChosenSoundFont(const CommandLineOptions& options);

}  // namespace mus
