// What the writer works out from the whole piece before it lays out a part:
// the notation ticks per event-text tick that make every written value
// exact, the key signature, and the tempo to write.
// Requires a piece with positive divisions; warnings go to the reporter.
#pragma once

#include <string>

#include "notation/key_signature.h"
#include "notation/notation_model.h"

namespace mus::notation {

// The smallest factor by which the piece's note unit times every written
// value is a whole number of ticks (1 for most pieces; 2 for a 64th at note
// unit 120), at most one that keeps the divisions under a million. Warns
// once, at the first such line, when the MIDI file rounds a written value.
int NotationScale(const Piece& piece, const WarningReporter& report);

// The --key key, else the key inferred from every note's pitch and length.
Key PieceKey(const Piece& piece);

struct TempoText {
  long per_minute = 120;  // shown
  std::string sound;      // played: the round value, or the exact one
};

// The tempo shown as a whole number; played as that too when the piece,
// `quarters` long, then ends within a millisecond of the MIDI file.
TempoText ChooseTempo(float exact, long double quarters);

}  // namespace mus::notation
