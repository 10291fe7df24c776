// The clef of each measure of a part, chosen by range in one place: the
// clef whose staff holds most of the part with at most two ledger lines,
// alto for a part that lies there, and a change for a bar or more whose
// notes the part's clef cannot hold but another can.
// Requires laid-out measures (measure_layout).
#pragma once

#include <vector>

#include "notation/measure_layout.h"

namespace mus::notation {

enum class Clef { kTreble, kBass, kAlto };

// One clef per measure, in order.
std::vector<Clef> ChooseClefs(const std::vector<Measure>& measures);

}  // namespace mus::notation
