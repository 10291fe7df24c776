// Draws a piece as a self-contained SVG piano roll: rows of whole bars, bar
// and beat lines, times, a labelled line at every C, black keys shaded, and
// one element per note that tools can read back. Requires a piece read by
// ReadSmf() or ReadSmfOutline() and its notes.
#pragma once

#include <cstdint>
#include <functional>
#include <string_view>
#include <vector>

#include "output/status.h"
#include "previews/smf_reader.h"

namespace previews {

// Takes the picture's bytes in order, a block at a time; a failure stops the
// drawing and is what DrawPianoRoll() returns.
using SvgSink = std::function<output::Status(std::string_view bytes)>;

// The picture's coordinates are whole tenths of a pixel: its view box is
// this many times its size.
inline constexpr long double kRollUnitsPerPixel = 10;

// Where one row of the picture lies, for a playhead drawn over it: the
// ticks it shows and, in the view box's units, its keys' top and bottom,
// the x of tick `start` and the width of one tick.
struct RollRowPlace {
  uint32_t start = 0;
  uint32_t end = 0;
  long double left = 0;
  long double units_per_tick = 0;
  long double top = 0;
  long double bottom = 0;
};

// Every note is a <g class="note"> with data-track (counted from 1, as the
// legend counts), data-key, data-on and data-off (ticks), holding one rect
// per row it crosses. Coordinates are whole tenths of a pixel: the view box
// is ten times the picture's size. The picture goes to `sink` as it is
// drawn, so its size costs no memory. Fails, before any byte is sent, when
// the piece is too long to draw.
// `notes` plays the piece's notes (three times: two for the layout, one to
// draw them), so that they need not be held either. `places`, when given,
// gets every row's place, one per row, however long the notes run.
[[nodiscard]] output::Status DrawPianoRoll(const MidiPiece& piece, const NotePlayer& notes,
                                           std::string_view title, const SvgSink& sink,
                                           std::vector<RollRowPlace>* places = nullptr);

}  // namespace previews
