// Note values of MusicXML (whole to 64th, a dot, a triplet) and how long
// they are in ticks: from a score's length code, or found for a duration.
// Requires a positive number of ticks per quarter note.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace mus::notation {

struct NoteValue {
  int denominator = 4;  // 1 whole, 2 half, 4 quarter ... 64
  bool dotted = false;
  bool triplet = false;  // three in the time of two

  bool operator==(const NoteValue&) const = default;
};

// "whole", "half", "quarter", "eighth", "16th", "32nd", "64th".
std::string_view TypeName(const NoteValue& value);

// 1 ... 64 are plain values, 3, 6, 12, 24, 48 triplets of the next longer
// value; any other code has no note value of its own.
std::optional<NoteValue> NoteValueOfLengthCode(int length_code, bool dotted);

// The ticks of `value` when a quarter note has `divisions` ticks, when that
// is a whole number.
std::optional<int64_t> ExactTicks(const NoteValue& value, int divisions);

// The value whose length is exactly `ticks`: plain before dotted before
// triplet.
std::optional<NoteValue> ExactNoteValue(int64_t ticks, int divisions);

// The plain or dotted value closest to `ticks`, for durations no value fits.
NoteValue NearestNoteValue(int64_t ticks, int divisions);

// The length of `value` in 384ths of a whole note, exact for every value:
// what triplet brackets are counted in.
int WholeFraction384(const NoteValue& value);

}  // namespace mus::notation
