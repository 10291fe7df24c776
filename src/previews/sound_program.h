// The sound program, mus-sound, as mus and t2mf start it: found beside the
// running program (else along PATH), given the MIDI file's bytes, waited
// for. Requires POSIX.
// Its progress bar and clock reach the terminal directly; its failure
// comes back as the message of a Status. While it runs, SIGINT, SIGTERM and
// SIGHUP are passed on to it and its end awaited before the caller's own
// handler runs, so that no temporary file of it outlives the caller; a
// closed standard output that ends it (SIGPIPE) raises SIGPIPE in the
// caller.
#pragma once

#include <string>
#include <string_view>

#include "output/status.h"
#include "previews/sound_types.h"

namespace previews {

// The SoundFont that Debian's General MIDI SoundFont packages provide.
inline constexpr const char* kDefaultSoundFont = "/usr/share/sounds/sf2/default-GM.sf2";

// The SoundFont to use: `option` when given, else $MUS_SOUNDFONT when set
// and not empty, else the default.
std::string ChooseSoundFont(const char* option);

// The program's file name, installed beside mus and t2mf.
inline constexpr const char* kSoundProgram = "mus-sound";

struct SoundJob {
  std::string soundfont;  // see ChooseSoundFont()
  double gain_db = 0;
  bool quiet = false;  // no progress bar, no clock
  // What to make: a file (`audio`, "-" for standard output, of `type`) or,
  // with `play`, the sound now.
  std::string audio;
  SoundType type = SoundType::kWav;
  bool play = false;
  std::string label;  // what the progress bar or the clock names
};

// Whether `job` can be done: FluidSynth, libsndfile where the type needs it
// and the SoundFont load. The failure names the file or library.
output::Status CheckSound(const SoundJob& job);

// Does `job` with the MIDI file `midi`. A run stopped by a signal fails with
// Interrupted()'s message.
output::Status MakeSound(const SoundJob& job, std::string_view midi);

}  // namespace previews
