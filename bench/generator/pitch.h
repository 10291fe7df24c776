// The pitch texts the generated scores use (a letter, then "#" or "-" for
// sharp or flat) and the semitone each stands for above C.
#pragma once

#include <array>
#include <string_view>

namespace bench {

inline constexpr std::array<std::string_view, 17> kPitchTexts = {
    "C", "C#", "D-", "D", "D#", "E-", "E", "F", "F#", "G-", "G", "G#", "A-", "A", "A#", "B-", "B"};

// Semitones above C of a pitch text from kPitchTexts.
int PitchSemitone(std::string_view pitch_text);

// The MIDI note number of a pitch text in an octave number, C5 being 60.
int MidiNote(std::string_view pitch_text, int octave_number);

}  // namespace bench
