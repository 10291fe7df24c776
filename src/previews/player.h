// Plays a MIDI file now, through FluidSynth's audio driver (the system's
// default sound server: PipeWire, PulseAudio, else ALSA), at the level the
// sound file would have, showing the time played and the length on a
// terminal. Requires an opened SoundRenderer; stops at once when asked to.
#pragma once

#include <atomic>
#include <string>
#include <string_view>

#include "output/status.h"
#include "previews/smf_reader.h"
#include "previews/sound_renderer.h"

namespace previews {

struct PlayRequest {
  double gain_db = 0;  // moves the level, as for a sound file
  std::string label;   // what the clock line names
  bool show_clock = false;
};

// Plays `midi` (its bytes; `piece` its reading). Fails with "no sound
// device: ..." when no audio output opens, and with Interrupted() when
// `stop` ends it.
output::Status Play(SoundRenderer& renderer, std::string_view midi, const MidiPiece& piece,
                    const PlayRequest& request, const std::atomic<bool>& stop);

// The clock line "LABEL  M:SS / M:SS" for `played` of `length` seconds.
std::string ClockLine(const std::string& label, long double played, long double length);

}  // namespace previews
