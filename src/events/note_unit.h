// The note unit of a track: the ticks of one quarter note, floor(division /
// (2 x tempo multiplier)); every duration of the track is worked out from
// its number text.
#pragma once

#include <string>

namespace mus {

struct NoteUnit {
  float unit = 0;
  std::string text;
};

// "Overflow" when the unit is too large for single precision.
NoteUnit ComputeNoteUnit(float division, float tempo_multiplier);

}  // namespace mus
