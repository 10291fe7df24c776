#include "previews/piano_roll.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <regex>
#include <string>
#include <string_view>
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
  const output::Status drawn =
      DrawPianoRoll(piece, NotesOf(piece), "SONG.MID", [&svg](std::string_view bytes) {
        svg += bytes;
        return output::Status();
      });
  EXPECT_TRUE(drawn.ok()) << drawn.message();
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
  static const std::regex kRect("<rect x=\"(\\d+)\" y=\"\\d+\" width=\"(\\d+)\"");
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
      {"data-track=\"1\" data-key=\"60\" data-on=\"240\" data-off=\"480\"", {{"1080", "480"}}},
      {"data-track=\"2\" data-key=\"60\" data-on=\"240\" data-off=\"480\"", {{"1080", "480"}}},
      {"data-track=\"1\" data-key=\"64\" data-on=\"300\" data-off=\"420\"", {{"1200", "240"}}},
      {"data-track=\"1\" data-key=\"72\" data-on=\"960\" data-off=\"961\"", {{"2520", "20"}}},
      {"data-track=\"1\" data-key=\"67\" data-on=\"1000\" data-off=\"1000\"", {{"2600", "20"}}},
      {"data-track=\"2\" data-key=\"62\" data-on=\"4700\" data-off=\"4900\"",
       Rects{{"10000", "200"}, {"600", "200"}}},
  };
  ASSERT_EQ(notes.size(), expected.size());
  for (size_t i = 0; i < notes.size(); ++i) {
    EXPECT_EQ(notes[i].attributes, expected[i].attributes);
    EXPECT_EQ(notes[i].rects, expected[i].rects) << expected[i].attributes;
  }
  // A note under a sounding one of the same pitch takes the lower half of
  // the key, so both show.
  const std::regex kHalf("data-on=\"(\\d+)\"[^\n]*height=\"35\"");
  std::vector<std::string> halves;
  for (std::sregex_iterator it(svg.begin(), svg.end(), kHalf), end; it != end; ++it) {
    halves.push_back((*it)[1]);
  }
  EXPECT_EQ(halves, (std::vector<std::string>{"240"}));
}

TEST(PianoRollTest, LegendTitleAndRulersSayWhatIsDrawn) {
  // Track 1 is a conductor track: no notes and no name.
  MidiPiece piece = Piece({{1, 0, 60, 100, 0, 240}, {3, 1, 62, 100, 0, 240}}, 4);
  piece.tracks[1].name = "VOICE1: <TUNE>";
  piece.tracks[1].channels = 1;
  piece.tracks[1].programs = {40};
  piece.tracks[2].name = "SILENT";
  piece.tracks[3].channels = 2;
  const std::string svg = Draw(piece);
  EXPECT_NE(svg.find("<title>SONG.MID</title>"), std::string::npos);
  EXPECT_EQ(svg.find("data-track=\"1\""), std::string::npos);
  EXPECT_EQ(svg.find(">1 ("), std::string::npos);
  // The listed tracks fill the legend from its first place on.
  EXPECT_NE(svg.find("<rect class=\"legend\" data-track=\"2\" x=\"600\" y=\"400\""),
            std::string::npos);
  EXPECT_NE(svg.find(">2 VOICE1: &lt;TUNE&gt; (ch 1 \u00b7 prog 40)</text>"), std::string::npos);
  EXPECT_NE(svg.find(">3 SILENT (no notes)</text>"), std::string::npos);
  EXPECT_NE(svg.find(">4 (ch 2)</text>"), std::string::npos);
  // The fold: bar 6 opens the second row, 10 seconds in at 120 quarters a minute.
  EXPECT_NE(svg.find("class=\"bar-number\">6</text>"), std::string::npos);
  EXPECT_NE(svg.find("class=\"time\">0:10.0</text>"), std::string::npos);
  EXPECT_NE(svg.find("class=\"key-label\">C5</text>"), std::string::npos);
}

TEST(PianoRollTest, ThePictureGoesOutInBlocksUntilTheSinkFails) {
  std::vector<MidiNote> notes;
  for (uint32_t i = 0; i < 20000; ++i) {
    notes.push_back({0, 0, static_cast<uint8_t>(48 + i % 24), 100, i * 120, i * 120 + 100});
  }
  const MidiPiece piece = Piece(std::move(notes), 1);
  std::vector<size_t> blocks;
  std::string whole;
  ASSERT_TRUE(DrawPianoRoll(piece, NotesOf(piece), "SONG.MID", [&](std::string_view bytes) {
                blocks.push_back(bytes.size());
                whole += bytes;
                return output::Status();
              }).ok());
  EXPECT_GT(blocks.size(), 20u);
  EXPECT_LT(*std::max_element(blocks.begin(), blocks.end()), size_t{80000});
  EXPECT_EQ(whole.substr(whole.size() - 7), "</svg>\n");

  size_t calls = 0;
  const output::Status failed =
      DrawPianoRoll(piece, NotesOf(piece), "SONG.MID", [&calls](std::string_view) {
        ++calls;
        return calls < 3 ? output::Status() : output::Status::Failure("cannot write: disk full");
      });
  EXPECT_EQ(failed.message(), "cannot write: disk full");
  EXPECT_EQ(calls, 3u);
}

}  // namespace
}  // namespace previews
