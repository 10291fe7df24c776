// Draws a piece as a self-contained SVG piano roll: rows of whole bars, bar
// and beat lines, times, a labelled line at every C, black keys shaded, and
// one element per note that tools can read back. Requires ReadSmf()'s piece.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "previews/smf_reader.h"

namespace previews {

// Where one row of the picture lies, for a playhead drawn over it: the
// ticks it shows and, in the picture's units, its keys' top and bottom and
// the x of tick `start`.
struct RollRowPlace {
  uint32_t start = 0;
  uint32_t end = 0;
  long double left = 0;
  long double pixels_per_tick = 0;
  long double top = 0;
  long double bottom = 0;
};

// Every note is a <g class="note"> with data-track (counted from 1, as the
// legend counts), data-key, data-on and data-off (ticks), holding one rect
// per row it crosses, in the order of piece.notes. `places`, when given,
// gets every row's place. Returns false with a reason in `error` when the
// piece is too long to draw.
[[nodiscard]] bool DrawPianoRoll(const MidiPiece& piece, std::string_view title, std::string& svg,
                                 std::string& error, std::vector<RollRowPlace>* places = nullptr);

}  // namespace previews
