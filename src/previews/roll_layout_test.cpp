#include "previews/roll_layout.h"

#include <gtest/gtest.h>

#include <vector>

namespace previews {
namespace {

MidiPiece Piece(std::vector<TimeSignature> meters, uint32_t end, std::vector<MidiNote> notes) {
  MidiPiece piece;
  piece.division = 240;
  piece.tempo_map = {TempoChange{}};
  piece.meter_map = std::move(meters);
  piece.end = end;
  piece.notes = std::move(notes);
  return piece;
}

// Each row as its first bar number, its number of bars and its key range.
struct Row {
  uint32_t first_bar;
  size_t bars;
  int low, high;
  bool operator==(const Row&) const = default;
};

std::vector<Row> Rows(const MidiPiece& piece) {
  RollLayout layout;
  const output::Status laid_out = LayOutRoll(piece, NotesOf(piece), layout);
  EXPECT_TRUE(laid_out.ok()) << laid_out.message();
  std::vector<Row> rows;
  rows.reserve(layout.rows.size());
  for (const RollRow& row : layout.rows) {
    rows.push_back({row.bars.front().number, row.bars.size(), row.low_key, row.high_key});
  }
  return rows;
}

TEST(RollLayoutTest, RowsHoldWholeBarsAndFitTheirNotes) {
  // 4/4 bars of 192 pixels: five to a row. Bars 1-5 hold C3 to G5; bar 6
  // holds only a long note from bar 5; bar 11 a note of no length at the end.
  const MidiPiece piece =
      Piece({{}}, 9600,
            {{0, 0, 36, 100, 0, 10}, {0, 0, 67, 100, 4000, 5000}, {0, 0, 127, 100, 9600, 9600}});
  EXPECT_EQ(Rows(piece), (std::vector<Row>{{1, 5, 35, 68}, {6, 5, 66, 78}, {11, 1, 115, 127}}));
}

TEST(RollLayoutTest, ANewTimeSignatureStartsANewBar) {
  // 3/4 bars of 720 ticks; a 6/8 from tick 1000 cuts the second bar short.
  const MidiPiece piece = Piece({{0, 3, 4}, {1000, 6, 8}}, 2440, {});
  RollLayout layout;
  ASSERT_TRUE(LayOutRoll(piece, NotesOf(piece), layout).ok());
  std::vector<std::pair<uint32_t, uint32_t>> bars;
  for (const RollRow& row : layout.rows) {
    for (const RollBar& bar : row.bars) {
      bars.emplace_back(bar.start, bar.end);
    }
  }
  EXPECT_EQ(bars, (std::vector<std::pair<uint32_t, uint32_t>>{
                      {0, 720}, {720, 1000}, {1000, 1720}, {1720, 2440}}));
  // An empty row shows the octave of middle C, with a key of air.
  EXPECT_EQ(Rows(piece)[0].low, 59);
  EXPECT_EQ(Rows(piece)[0].high, 73);
}

}  // namespace
}  // namespace previews
