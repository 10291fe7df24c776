// Draws a piece as a self-contained SVG piano roll: rows of whole bars, bar
// and beat lines, times, a labelled line at every C, black keys shaded, and
// one element per note that tools can read back. Requires ReadSmf()'s piece.
#pragma once

#include <string>
#include <string_view>

#include "previews/smf_reader.h"

namespace previews {

// Every note is a <g class="note"> with data-track (counted from 1, as the
// legend counts), data-key, data-on and data-off (ticks), holding one rect
// per row it crosses. Returns false with a reason in `error` when the piece
// is too long to draw.
[[nodiscard]] bool DrawPianoRoll(const MidiPiece& piece, std::string_view title, std::string& svg,
                                 std::string& error);

}  // namespace previews
