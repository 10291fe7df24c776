// Which notes of a part show an accidental: those whose alteration differs
// from the key signature or from the same letter and octave earlier in the
// bar (a natural cancels), and a cautionary one on the first such note of
// the next bar that returns to the key. A note tied over from before shows
// none and changes nothing. Requires laid-out measures (measure_layout).
#pragma once

#include <vector>

#include "notation/key_signature.h"
#include "notation/measure_layout.h"

namespace mus::notation {

void MarkAccidentals(std::vector<Measure>& measures, const Key& key);

// "sharp", "flat", "natural", "double-sharp", "flat-flat".
std::string_view AccidentalName(int alter);

}  // namespace mus::notation
