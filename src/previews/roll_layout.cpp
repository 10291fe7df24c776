#include "previews/roll_layout.h"

#include <algorithm>

namespace previews {
namespace {

// A quarter note at this width keeps a sixteenth wide enough to see.
constexpr long double kQuarterWidth = 48;
// Far beyond any real piece; keeps a freak file from filling the disk.
constexpr size_t kMaxBars = 200000;
constexpr int kOctave = 12;
// An empty row shows the octave of middle C.
constexpr uint8_t kMiddleC = 60;

long double BarTicks(const TimeSignature& meter, uint16_t division) {
  const long double beats = std::max<uint8_t>(meter.numerator, 1);
  return beats * 4.0L * division / meter.denominator;
}

// The tick that the bars must reach so that every note and track end is in
// a bar, a note of no length at the very end included; and which tracks
// have notes.
uint32_t CoveredEnd(const MidiPiece& piece, const NotePlayer& notes,
                    std::vector<bool>& tracks_with_notes) {
  uint32_t end = std::max<uint32_t>(piece.end, 1);
  tracks_with_notes.assign(piece.tracks.size(), false);
  notes([&](const MidiNote& note) {
    end = std::max({end, note.off, note.on + 1});
    if (note.track < tracks_with_notes.size()) {
      tracks_with_notes[note.track] = true;
    }
  });
  return end;
}

bool MakeBars(const MidiPiece& piece, uint32_t covered, std::vector<RollBar>& bars) {
  long double start = 0;
  size_t meter = 0;
  while (start < covered) {
    if (bars.size() == kMaxBars) {
      return false;
    }
    while (meter + 1 < piece.meter_map.size() && piece.meter_map[meter + 1].time <= start) {
      ++meter;
    }
    const TimeSignature& signature = piece.meter_map[meter];
    long double end = start + BarTicks(signature, piece.division);
    // A new time signature starts a new bar, as notation programs read it.
    if (meter + 1 < piece.meter_map.size()) {
      end = std::min<long double>(end, piece.meter_map[meter + 1].time);
    }
    const auto number = static_cast<uint32_t>(bars.size() + 1);
    const long double beat = 4.0L * piece.division / signature.denominator;
    bars.push_back({static_cast<uint32_t>(start), static_cast<uint32_t>(end), number, beat});
    start = end;
  }
  return true;
}

void FitRange(int low, int high, RollRow& row) {
  if (high < 0) {
    low = kMiddleC;
    high = kMiddleC + kOctave;
  }
  low = std::max(low - 1, 0);
  high = std::min(high + 1, 127);
  while (high - low < kOctave) {
    high < 127 ? ++high : --low;
  }
  row.low_key = static_cast<uint8_t>(low);
  row.high_key = static_cast<uint8_t>(high);
}

// The key range of each row: of the notes that sound in it, with one key of
// air on each side and at least an octave, so that a C is labelled. Notes
// come in the order of their starts, so each begins its search at the row
// where the one before it began.
void FitKeys(const NotePlayer& notes, std::vector<RollRow>& rows) {
  std::vector<int> low(rows.size(), 128);
  std::vector<int> high(rows.size(), -1);
  size_t first_row = 0;
  notes([&](const MidiNote& note) {
    while (first_row + 1 < rows.size() && rows[first_row].end() <= note.on) {
      ++first_row;
    }
    for (size_t i = first_row; i < rows.size() && NoteInRow(note, rows[i]); ++i) {
      low[i] = std::min<int>(low[i], note.key);
      high[i] = std::max<int>(high[i], note.key);
    }
  });
  for (size_t i = 0; i < rows.size(); ++i) {
    FitRange(low[i], high[i], rows[i]);
  }
}

}  // namespace

bool NoteInRow(const MidiNote& note, const RollRow& row) {
  return note.on < row.end() && std::max(note.off, note.on + 1) > row.start();
}

output::Status LayOutRoll(const MidiPiece& piece, const NotePlayer& notes, RollLayout& layout) {
  std::vector<RollBar> bars;
  if (!MakeBars(piece, CoveredEnd(piece, notes, layout.tracks_with_notes), bars)) {
    return output::Status::Failure("more than " + std::to_string(kMaxBars) + " bars to draw");
  }
  uint32_t longest = 1;
  for (const RollBar& bar : bars) {
    longest = std::max(longest, bar.end - bar.start);
  }
  layout.pixels_per_tick =
      std::min(kQuarterWidth / piece.division, kRollRowWidth / static_cast<long double>(longest));
  layout.rows.clear();
  long double row_width = 0;
  for (const RollBar& bar : bars) {
    const long double width = (bar.end - bar.start) * layout.pixels_per_tick;
    if (layout.rows.empty() || row_width + width > kRollRowWidth + 0.001L) {
      layout.rows.emplace_back();
      row_width = 0;
    }
    layout.rows.back().bars.push_back(bar);
    row_width += width;
  }
  FitKeys(notes, layout.rows);
  return {};
}

}  // namespace previews
