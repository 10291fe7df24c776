// Takes a note line apart by fixed columns: the line kind (P rest, M legato
// note, L note, or another kind) and the length code, octave digit, note
// velocity, note kind and dot factor; the line becomes its pitch text.
#pragma once

#include <string>

namespace mus {

// The values note lines leave behind. Length code, octave digit, note
// velocity and note kind keep what the last P, M or L line gave them.
struct NoteFields {
  std::string line_kind;
  float length_code = 0;
  float octave_digit = 0;
  float note_velocity = 0;
  std::string note_kind;
  float dot_factor = 1;
};

// Drops one trailing "$", then sets `fields` by the line kind and replaces
// `current_line` by its pitch text. An M line of 8 characters or fewer or an
// L line of 4 or fewer is "Illegal function call".
void ParseNoteLine(std::string& current_line, float track_volume, NoteFields& fields);

}  // namespace mus
