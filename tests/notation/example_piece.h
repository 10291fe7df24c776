// Notation models written out by hand as the conversion will fill them in:
// the example piece (examples/MELDAK, TUNE then BASS with every default
// answer: note unit 120, division 240, channels 1 and 2, program 0) and a
// piece with what the example lacks.
#pragma once

#include "notation/notation_model.h"

namespace mus::notation_test {

notation::Piece ExamplePiece();

// What the example lacks, in 3/4: triplets, dots, ties and rests across bar
// lines, slurs, accidentals, octave shifts up and down, and a voice with a
// note unit of its own (60, so its quarters are the notation's eighths).
notation::Piece FeaturePiece();

// A piece of two voices of `notes` random lines each, the same for the same
// seed: the length codes with a note value but 64 (whose 7 ticks MuseScore
// would play as 7.5), dots, rests, legato runs and
// ties, accidentals, octaves 3 to 7, in 3/4 or 4/4; ticks as the event text
// counts them with the note unit 120.
notation::Piece GeneratedPiece(unsigned seed, int notes);

}  // namespace mus::notation_test
