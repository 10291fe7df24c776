// The notation model of the example piece written out by hand from its
// score lines, as the conversion must fill it in (examples/MELDAK, TUNE
// then BASS with every default answer: note unit 120, division 240,
// channels 1 and 2, program 0).
#pragma once

#include "notation/notation_model.h"

namespace mus::notation_test {

notation::Piece ExamplePiece();

}  // namespace mus::notation_test
