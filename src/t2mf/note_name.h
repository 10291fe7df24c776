// Notes of the event text: a MIDI note number 0 to 127, or a name such as
// C5 (60, middle C), C#5, D-5, Bb4: letter, accidentals, octave digits.
#pragma once

#include <cstdint>
#include <string_view>

namespace t2mf {

enum class NoteParse { kOk, kNotANote, kOutOfRange };

// Reads `text` as a note and stores its number in `number` on kOk.
// The number is 12 * octave + the letter's pitch class + the accidentals
// ("#" and "+" up, "-" and "b" down), read greedily, so "C-1" is C flat in
// octave 1 (11). kOutOfRange when a well-formed note falls outside 0 to 127,
// a negative number ("-5") included.
NoteParse ParseNote(std::string_view text, uint8_t& number);

}  // namespace t2mf
