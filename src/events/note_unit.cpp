/*
 * Divides and floors in extended precision and rounds to single just once; 240 with multiplier 0.7
 * gives 171.43, so "171".
 */
#include "events/note_unit.h"

#include "runtime/number.h"
#include "runtime/number_text.h"

namespace mus {

NoteUnit ComputeNoteUnit(float division, float tempo_multiplier) {
  Extended q = Divide(division, 2 * static_cast<Extended>(tempo_multiplier));
  NoteUnit note_unit;
  note_unit.unit = Store(Floor(q));
  note_unit.text = NumberText(note_unit.unit);
  return note_unit;
}

}  // namespace mus
