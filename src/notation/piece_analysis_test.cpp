/*
 * Checks the numbers derived from a piece: the scale for its divisions, its key and its tempo.
 * Item and PieceOf build a one-part piece in memory, so no score file is read. The expected scales
 * follow from a quarter note lasting `divisions` ticks.
 */
#include "notation/piece_analysis.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "notation/measure_layout.h"

namespace mus::notation {
namespace {

ScoreItem Item(int length_code, int64_t ticks, bool dotted = false, char letter = 'C') {
  ScoreItem item;
  item.length_code = length_code;
  item.dotted = dotted;
  item.letter = letter;
  item.ticks = ticks;
  item.line_number = 7;
  return item;
}

Piece PieceOf(std::vector<ScoreItem> items, int divisions = 120) {
  Piece piece;
  piece.divisions = divisions;
  piece.parts.resize(1);
  piece.parts[0].score_file = "tune.mus";
  piece.parts[0].items = std::move(items);
  return piece;
}

TEST(PieceAnalysisTest, DivisionsMakeEveryWrittenValueExact) {
  struct Case {
    const char* name;
    std::vector<ScoreItem> items;
    int scale;
    int warnings;
  };
  // At 120 ticks a quarter, a 64th lasts 480 / 64 = 7.5 ticks, so scale 2 makes it 15; dotted it
  // lasts 11.25, and scale 4 makes it 45. A septuplet's 480 / 7 needs scale 7, while 480 / 5 = 96
  // is whole already.
  const Case cases[] = {
      {"plain values", {Item(4, 120), Item(8, 90, true)}, 1, 0},
      {"a 64th at note unit 120", {Item(4, 120), Item(64, 8), Item(64, 8)}, 2, 1},
      {"a dotted 64th", {Item(64, 11, true)}, 4, 1},
      {"septuplets and quintuplets", {Item(7, 69), Item(5, 96)}, 7, 1},
      {"notes of no length count for nothing", {Item(64, 0)}, 1, 0},
      {"no divisions of a million or more", {Item(999983, 1), Item(4, 120)}, 1, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::string> warnings;
    EXPECT_EQ(NotationScale(PieceOf(c.items),
                            [&](const Warning& w) { warnings.push_back(WarningText(w)); }),
              c.scale);
    ASSERT_EQ(static_cast<int>(warnings.size()), c.warnings);
    if (!warnings.empty()) {
      EXPECT_TRUE(warnings[0].starts_with("mus: tune.mus:7: notation: length code "))
          << warnings[0];
      EXPECT_NE(warnings[0].find("the MIDI file rounds it to whole ticks"), std::string::npos);
    }
  }
  // At 240 ticks a quarter a 64th is exactly 15 ticks, so the scale stays 1.
  EXPECT_EQ(NotationScale(PieceOf({Item(64, 15)}, 240), nullptr), 1);
}

TEST(PieceAnalysisTest, TheGivenKeyWinsOverTheInferredOne) {
  Piece piece =
      PieceOf({Item(4, 120, false, 'G'), Item(4, 120, false, 'F'), Item(4, 120, false, 'B')});
  piece.parts[0].items[1].accidentals = "#";
  EXPECT_EQ(PieceKey(piece), (Key{1, false}));
  piece.key = Key{-3, true};
  EXPECT_EQ(PieceKey(piece), (Key{-3, true}));
}

TEST(PieceAnalysisTest, RoundTempoWhereThePieceEndsWithinAMillisecond) {
  // 120.00012 a minute: 0.5 microseconds a quarter away from 120.
  EXPECT_EQ(ChooseTempo(120.00012f, 8).sound, "120");
  // Over 1000 quarters the difference adds up to 0.5 ms, over 4000 to 2 ms, so only the longer
  // piece keeps the exact tempo.
  EXPECT_EQ(ChooseTempo(120.00012f, 1000).sound, "120");
  EXPECT_EQ(ChooseTempo(120.00012f, 4000).sound, "120.00012");
  EXPECT_EQ(ChooseTempo(120.00012f, 4000).per_minute, 120);
  // Plain rounding would turn 0.2 into 0; the expected lower bound is 1.
  EXPECT_EQ(ChooseTempo(0.2f, 4).per_minute, 1);
}

}  // namespace
}  // namespace mus::notation
