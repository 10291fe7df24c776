// One note line of a generated score, as its fields: the line kind (L note,
// M legato note, P rest), length code, dot, octave digit, pitch and tie.
#pragma once

#include <string>

namespace bench {

enum class LineKind { kNote, kLegato, kRest };

struct ScoreNote {
  LineKind kind = LineKind::kNote;
  int length_code = 4;  // k for a 1/k note
  bool dotted = false;
  int octave_digit = 4;     // a rest reads as octave digit 4
  std::string pitch = "C";  // a rest reads as pitch "A"
  bool tied = false;        // continues the previous legato note: no new note-on
};

// Ticks of the note for the note unit (division / 2):
// floor(floor(unit x 4 / length code) x dot factor).
int NoteTicks(const ScoreNote& note, int note_unit);

}  // namespace bench
