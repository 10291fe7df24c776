// What a piece's page shows of its MIDI file: the piano roll, the facts the
// index lists, and the page's data script (window.musPiece), whose note
// times come from the MIDI file alone. Requires the whole file in memory.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "output/status.h"

namespace pages {

// What the data script carries besides the MIDI file's notes.
struct PieceViewInput {
  std::string_view midi;      // the MIDI file's bytes
  std::string_view title;     // raw bytes, as the score has them
  std::string_view musicxml;  // UTF-8; empty: no notation
  // The MIDI ticks of the notation's quarter note, to match the drawn notes
  // with the MIDI file's; 0 when there is no notation.
  int quarter_ticks = 0;
  std::string_view sound;  // the sound file, relative to the page; empty: none
};

struct PieceView {
  std::string data_script;
  std::string roll_svg;  // a whole SVG file
  size_t bars = 0;
  size_t notes = 0;
  long double seconds = 0;  // from the start to the last track's end
};

// Reads the MIDI file of `input` and forms its view. Fails when the bytes
// are no MIDI file or the piece is too long to draw.
output::Status MakePieceView(const PieceViewInput& input, PieceView& view);

}  // namespace pages
