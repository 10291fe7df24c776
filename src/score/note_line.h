// Takes a note line apart by fixed columns: the line kind (P rest, M legato
// note, L note, or another kind) and the length code, octave digit, note
// velocity, note kind and dot factor, and the line's pitch text.
#pragma once

#include <cstdint>
#include <string_view>

namespace mus {

// The line kinds with a meaning of their own: P a rest, M a legato note, L a
// note. Any other first character, and the empty line, is another kind;
// the note kind is none until the first P, M or L line of the run.
enum class NoteKind : char { kNone, kOther, kRest = 'P', kLegato = 'M', kNote = 'L' };

// The values note lines leave behind. Length code, octave digit, note
// velocity and note kind keep what the last P, M or L line gave them.
struct NoteFields {
  NoteKind line_kind = NoteKind::kNone;
  float length_code = 0;
  float octave_digit = 0;
  float note_velocity = 0;
  NoteKind note_kind = NoteKind::kNone;
  float dot_factor = 1;
  // The length code once more as a small whole number (1 to 99) where its
  // columns are two digits, kNotPlain where not (the float value counts);
  // the octave digit, always one of 0 to 9, as one too. Set with them, so
  // that durations and octaves are looked up without float tests.
  static constexpr int8_t kNotPlain = -1;
  int8_t plain_length_code = kNotPlain;
  uint8_t plain_octave_digit = 0;
};

// Drops one trailing "$", then sets `fields` by the line kind and returns
// the pitch text: a part of `line` (which it must not outlive), or "A" for a
// rest. An M line of 8 characters or fewer or an L line of 4 or fewer is
// "Illegal function call".
std::string_view ParseNoteLine(std::string_view line, float track_volume, NoteFields& fields);

// The same, taking every column apart by the general rules; ParseNoteLine
// takes the usual L and M lines (digits where the numbers stand) apart in
// one pass and falls back to this for every other line.
std::string_view ParseNoteLineByColumns(std::string_view line, float track_volume,
                                        NoteFields& fields);

}  // namespace mus
