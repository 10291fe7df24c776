// Draws a piece as a self-contained SVG piano roll: rows of whole bars, bar
// and beat lines, times, a labelled line at every C, black keys shaded, and
// one element per note that tools can read back. Requires a piece read by
// ReadSmf() or ReadSmfOutline() and its notes.
#pragma once

#include <functional>
#include <string_view>

#include "output/status.h"
#include "previews/smf_reader.h"

namespace previews {

// Takes the picture's bytes in order, a block at a time; a failure stops the
// drawing and is what DrawPianoRoll() returns.
using SvgSink = std::function<output::Status(std::string_view bytes)>;

// Every note is a <g class="note"> with data-track (counted from 1, as the
// legend counts), data-key, data-on and data-off (ticks), holding one rect
// per row it crosses. Coordinates are whole tenths of a pixel: the view box
// is ten times the picture's size. The picture goes to `sink` as it is
// drawn, so its size costs no memory. Fails, before any byte is sent, when
// the piece is too long to draw.
// `notes` plays the piece's notes (three times: two for the layout, one to
// draw them), so that they need not be held either.
[[nodiscard]] output::Status DrawPianoRoll(const MidiPiece& piece, const NotePlayer& notes,
                                           std::string_view title, const SvgSink& sink);

}  // namespace previews
