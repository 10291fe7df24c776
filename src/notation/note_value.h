// Note values of MusicXML (whole to 64th, a dot, a tuplet such as three in
// the time of two or five in the time of four) and how long they are in
// ticks: from a score's length code, or found for a duration.
// Requires a positive number of ticks per quarter note.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace mus::notation {

struct NoteValue {
  int denominator = 4;  // 1 whole, 2 half, 4 quarter ... 64
  bool dotted = false;
  // n in the time of the power of two below it (3 in 2, 5 in 4, 7 in 4,
  // 9 in 8 ... 15 in 8); 1 for a plain value.
  int tuplet = 1;

  bool operator==(const NoteValue&) const = default;
};

// "whole", "half", "quarter", "eighth", "16th", "32nd", "64th".
std::string_view TypeName(const NoteValue& value);

// 1 ... 64 are plain values; any other code below 128 whose odd part is at
// most 15 is a tuplet of the power of two below it: 3, 6, 12 ... triplets,
// 5, 10, 20 ... quintuplets, 7, 14 ... septuplets. Others have no value.
std::optional<NoteValue> NoteValueOfLengthCode(int length_code, bool dotted);

// The ticks of `value` when a quarter note has `divisions` ticks, when that
// is a whole number.
std::optional<int64_t> ExactTicks(const NoteValue& value, int divisions);

// The value whose length is exactly `ticks`: plain before dotted before
// triplet (tuplets of other kinds only come from length codes).
std::optional<NoteValue> ExactNoteValue(int64_t ticks, int divisions);

// The plain or dotted value closest to `ticks`, for durations no value fits.
NoteValue NearestNoteValue(int64_t ticks, int divisions);

// The notes in whose time a tuplet's notes are played: 2 for a triplet, 4
// for five or seven, 8 for nine to fifteen; 1 for a plain value.
int NormalNotes(const NoteValue& value);

// The same value without its dot and tuplet: what a bracket counts in.
NoteValue PlainValue(const NoteValue& value);

}  // namespace mus::notation
