// Draws the note lines of one voice from a seeded random source: a mix of L
// notes, M legato notes, P rests, dotted notes and ties of legato notes.
#pragma once

#include <cstddef>
#include <vector>

#include "generator/score_note.h"
#include "generator/seeded_random.h"

namespace bench {

// `count` note lines. No line after a legato note repeats its pitch text
// unless it is meant as a tie, and the last line is never a legato note, so
// no held note-off is left over for the next voice.
std::vector<ScoreNote> GenerateVoice(size_t count, SeededRandom& random);

}  // namespace bench
