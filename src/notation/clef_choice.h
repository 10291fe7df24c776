// The clef of each measure of a part, chosen by range in one place: the
// clef whose staff holds most of the part with at most two ledger lines,
// alto for a part that lies there, a change for a bar or more whose notes
// the part's clef cannot mostly hold, and an 8va or 8vb line over the few
// notes of a bar that go beyond its clef's staff.
// Requires laid-out measures (measure_layout).
#pragma once

#include <vector>

#include "notation/measure_layout.h"

namespace mus::notation {

enum class Clef { kTreble, kBass, kAlto };

// One clef per measure, in order.
std::vector<Clef> ChooseClefs(const std::vector<Measure>& measures);

// Notes from `first` to `last` of a measure (indices) shown an octave from
// where they sound: `down` for an 8va line (written an octave lower).
struct OctaveLine {
  size_t first = 0;
  size_t last = 0;
  bool down = true;
};

// The lines over the notes of `measure` beyond the staff of `clef`: each
// run of untied notes that lie high (or low) with one beyond the staff.
std::vector<OctaveLine> FindOctaveLines(const Measure& measure, Clef clef);

}  // namespace mus::notation
