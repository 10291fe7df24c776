// Lays a piece out for its piano-roll picture: bars from the time signature
// map, folded into rows of whole bars, each row's pitch range fitted to the
// notes that sound in it. Requires a piece read by ReadSmf() and its notes.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "output/status.h"
#include "previews/smf_reader.h"

namespace previews {

struct RollBar {
  uint32_t start = 0;  // ticks
  uint32_t end = 0;
  uint32_t number = 1;         // counted from 1
  long double beat_ticks = 0;  // the length of one beat of its meter
};

struct RollRow {
  std::vector<RollBar> bars;
  uint8_t low_key = 0;   // the lowest key shown
  uint8_t high_key = 0;  // the highest, at least an octave above the lowest
  uint32_t start() const { return bars.front().start; }
  uint32_t end() const { return bars.back().end; }
};

struct RollLayout {
  long double pixels_per_tick = 0;
  std::vector<RollRow> rows;
  std::vector<bool> tracks_with_notes;  // by track index
};

// How wide a row may be, in pixels.
inline constexpr long double kRollRowWidth = 1120;

// Lays out `piece`, whose notes `notes` plays (twice). Fails when the piece
// has more bars than a picture can hold.
[[nodiscard]] output::Status LayOutRoll(const MidiPiece& piece, const NotePlayer& notes,
                                        RollLayout& layout);

// Whether `note` shows in `row`; a note of no length shows at its start.
bool NoteInRow(const MidiNote& note, const RollRow& row);

}  // namespace previews
