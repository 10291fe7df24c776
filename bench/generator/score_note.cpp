// Note durations in ticks. The length codes the generator draws divide 4 x
// the note unit exactly, so whole-number arithmetic gives mus's floors.
#include "generator/score_note.h"

namespace bench {

int NoteTicks(const ScoreNote& note, int note_unit) {
  int plain = note_unit * 4 / note.length_code;
  return note.dotted ? plain * 3 / 2 : plain;
}

}  // namespace bench
