// Pitch texts to semitones and MIDI note numbers, as the event text
// converter reads note names (C5 = 60, "#" raises, "-" lowers).
#include "generator/pitch.h"

namespace bench {

namespace {

// Semitones above C of the letters A to G.
constexpr std::array<int, 7> kLetterSemitone = {9, 11, 0, 2, 4, 5, 7};

}  // namespace

int PitchSemitone(std::string_view pitch_text) {
  int semitone = kLetterSemitone[pitch_text.front() - 'A'];
  if (pitch_text.ends_with('#')) return semitone + 1;
  if (pitch_text.ends_with('-')) return semitone - 1;
  return semitone;
}

int MidiNote(std::string_view pitch_text, int octave_number) {
  return 12 * octave_number + PitchSemitone(pitch_text);
}

}  // namespace bench
