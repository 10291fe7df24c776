// A written pitch as MusicXML spells it: step, alter and octave, from the
// letter, the accidentals and the project's octave number (C5 is middle C,
// MusicXML's C4). Also the MIDI note number the event text gives the pitch.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace mus::notation {

struct SpelledPitch {
  char step = 'C';         // A to G
  int alter = 0;           // -2 to 2
  int octave = 4;          // MusicXML's octave
  bool respelled = false;  // more than two accidentals one way moved the letter

  bool operator==(const SpelledPitch&) const = default;
};

// '#' and '+' raise by a semitone, '-' and 'b' lower; other characters count
// for nothing. More than two one way (after the other way has taken its
// share) is written on a neighbouring letter, so the pitch still sounds as
// the MIDI file plays it. No pitch when the letter is not A to G.
std::optional<SpelledPitch> SpellPitch(char letter, std::string_view accidentals,
                                       int octave_number);

// 12 x octave number + pitch class + accidentals, as the event text counts.
int MidiNoteNumber(const SpelledPitch& pitch);

// "C#4": for messages.
std::string PitchName(const SpelledPitch& pitch);

}  // namespace mus::notation
