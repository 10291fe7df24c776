#include "previews/piano_roll.h"

#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

namespace previews {
namespace {

// Four-four at 240 ticks a quarter: 0.2 pixels a tick, five bars a row.
MidiPiece Piece(std::vector<MidiNote> notes, size_t tracks) {
  MidiPiece piece;
  piece.division = 240;
  piece.tempo_map = {TempoChange{}};
  piece.meter_map = {TimeSignature{}};
  piece.tracks.resize(tracks);
  for (MidiTrack& track : piece.tracks) {
    track.end = 5000;
  }
  piece.end = 5000;
  piece.notes = std::move(notes);
  return piece;
}

std::string Draw(const MidiPiece& piece) {
  std::string svg;
  std::string error;
  EXPECT_TRUE(DrawPianoRoll(piece, "SONG.MID", svg, error)) << error;
  return svg;
}

// A note element read back: its attributes and the x and width of each rect.
struct DrawnNote {
  std::string attributes;
  std::vector<std::pair<std::string, std::string>> rects;
};

std::vector<DrawnNote> NotesOf(const std::string& svg) {
  static const std::regex kNote(
      "<g class=\"note\" (data-track=\"\\d+\" data-key=\"\\d+\" data-on=\"\\d+\" "
      "data-off=\"\\d+\")[^>]*>(.*?)</g>");
  static const std::regex kRect("<rect x=\"([0-9.]+)\" y=\"[0-9.]+\" width=\"([0-9.]+)\"");
  std::vector<DrawnNote> notes;
  for (std::sregex_iterator it(svg.begin(), svg.end(), kNote), end; it != end; ++it) {
    DrawnNote note{(*it)[1], {}};
    const std::string inside = (*it)[2];
    for (std::sregex_iterator r(inside.begin(), inside.end(), kRect); r != end; ++r) {
      note.rects.emplace_back((*r)[1], (*r)[2]);
    }
    notes.push_back(note);
  }
  return notes;
}

TEST(PianoRollTest, EveryNoteIsOneElementAtItsTimes) {
  const MidiPiece piece = Piece(
      {
          {0, 0, 60, 100, 240, 480},    // a quarter note
          {1, 1, 60, 100, 240, 480},    // the same pitch on another track
          {0, 0, 64, 100, 300, 420},    // overlapping the first
          {0, 0, 72, 100, 960, 961},    // one tick: drawn wider than its 0.2 pixels
          {0, 0, 67, 100, 1000, 1000},  // no length at all
          {1, 1, 62, 100, 4700, 4900},  // across the fold after bar 5
      },
      3);
  const std::string svg = Draw(piece);
  const std::vector<DrawnNote> notes = NotesOf(svg);
  using Rects = std::vector<std::pair<std::string, std::string>>;
  const std::vector<DrawnNote> expected = {
      {"data-track=\"1\" data-key=\"60\" data-on=\"240\" data-off=\"480\"", {{"108.00", "48.00"}}},
      {"data-track=\"2\" data-key=\"60\" data-on=\"240\" data-off=\"480\"", {{"108.00", "48.00"}}},
      {"data-track=\"1\" data-key=\"64\" data-on=\"300\" data-off=\"420\"", {{"120.00", "24.00"}}},
      {"data-track=\"1\" data-key=\"72\" data-on=\"960\" data-off=\"961\"", {{"252.00", "2.00"}}},
      {"data-track=\"1\" data-key=\"67\" data-on=\"1000\" data-off=\"1000\"", {{"260.00", "2.00"}}},
      {"data-track=\"2\" data-key=\"62\" data-on=\"4700\" data-off=\"4900\"",
       Rects{{"1000.00", "20.00"}, {"60.00", "20.00"}}},
  };
  ASSERT_EQ(notes.size(), expected.size());
  for (size_t i = 0; i < notes.size(); ++i) {
    EXPECT_EQ(notes[i].attributes, expected[i].attributes);
    EXPECT_EQ(notes[i].rects, expected[i].rects) << expected[i].attributes;
  }
  // A note under a sounding one of the same pitch takes the lower half of
  // the key, so both show.
  const std::regex kHalf("data-on=\"(\\d+)\"[^\n]*height=\"3.50\"");
  std::vector<std::string> halves;
  for (std::sregex_iterator it(svg.begin(), svg.end(), kHalf), end; it != end; ++it) {
    halves.push_back((*it)[1]);
  }
  EXPECT_EQ(halves, (std::vector<std::string>{"240"}));
}

TEST(PianoRollTest, LegendTitleAndRulersSayWhatIsDrawn) {
  MidiPiece piece = Piece({{1, 0, 60, 100, 0, 240}}, 3);
  piece.tracks[1].name = "VOICE1: <TUNE>";
  piece.tracks[1].channels = 1;
  piece.tracks[1].programs = {40};
  const std::string svg = Draw(piece);
  EXPECT_NE(svg.find("<title>SONG.MID</title>"), std::string::npos);
  EXPECT_NE(svg.find(">1 (no notes)</text>"), std::string::npos);
  EXPECT_NE(svg.find(">2 VOICE1: &lt;TUNE&gt; (ch 1 \u00b7 prog 40)</text>"), std::string::npos);
  EXPECT_NE(svg.find(">3 (no notes)</text>"), std::string::npos);
  // The fold: bar 6 opens the second row, 10 seconds in at 120 quarters a minute.
  EXPECT_NE(svg.find("class=\"bar-number\">6</text>"), std::string::npos);
  EXPECT_NE(svg.find("class=\"time\">0:10.0</text>"), std::string::npos);
  EXPECT_NE(svg.find("class=\"key-label\">C5</text>"), std::string::npos);
}

}  // namespace
}  // namespace previews
