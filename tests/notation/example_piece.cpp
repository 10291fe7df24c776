/*
 * Builds a two-part piece from hand-typed tables. ExamplePiece sets the piece-wide fields, then
 * hands MakePart one table of Line rows for the tune and one for the bass; MakePart turns the rows
 * one for one into score items, in order. Nothing is computed or checked on the way: ticks, ties
 * and octaves come straight from the tables, so a wrong number there stays wrong in the result.
 * Both tables add up to 1920 ticks, four 4/4 bars at 120 ticks to the quarter, and an edit to one
 * has to keep that balance.
 */
#include "example_piece.h"

#include <string>
#include <vector>

namespace mus::notation_test {
namespace {

using notation::ItemKind;
using notation::Part;
using notation::ScoreItem;

// One score line: the line kind's letter (L, M or P), length code, dot,
// pitch as written, the octave number after the shift, the event text's
// ticks, whether it ties to the next line, and the line's number.
struct Line {
  char kind;
  int length_code;
  bool dotted;
  // Needs at least one character, even on a rest, because MakePart reads the first one as the
  // letter.
  const char* pitch;
  int octave_number;
  // Stated rather than derived from the length code and the dot, so the three must be kept in
  // step: code 8 is 60 ticks, and 90 with a dot.
  int64_t ticks;
  bool ties_to_next;
  int line_number;
};

Part MakePart(const std::string& name, const std::string& file, int channel,
              const std::vector<Line>& lines) {
  Part part;
  part.name = name;
  part.channel = channel;
  part.program = 0;
  part.volume = 100;
  part.score_file = file;
  for (const Line& line : lines) {
    ScoreItem item;
    // L and M both become notes and differ only in the legato flag; P becomes a rest, which also
    // gets velocity 0 below.
    item.kind = line.kind == 'P' ? ItemKind::kRest : ItemKind::kNote;
    item.length_code = line.length_code;
    item.dotted = line.dotted;
    item.letter = line.pitch[0];
    // Takes what follows the letter: "F#" gives "#", "B-" gives "-", and "G" gives an empty
    // string, since the pointer then stands on the terminator.
    item.accidentals = line.pitch + 1;
    item.octave_number = line.octave_number;
    item.ticks = line.ticks;
    item.legato = line.kind == 'M';
    item.velocity = line.kind == 'P' ? 0 : 100;
    item.ties_to_next = line.ties_to_next;
    item.line_number = line.line_number;
    part.items.push_back(item);
  }
  return part;
}

}  // namespace

notation::Piece ExamplePiece() {
  notation::Piece piece;
  piece.divisions = 120;
  piece.time_signature = "4/4";
  piece.bar_length = 1;
  piece.midi_division = 240;
  piece.title = "MORNING";
  piece.subtitle = "a small tune in G, melody";
  piece.first_score = "TUNE.MUS";
  // A row that ties is followed by one of the same pitch and octave, as with the two C rows of 120
  // ticks that make one sound of 240.
  piece.parts.push_back(MakePart("TUNE", "TUNE.MUS", 1,
                                 {
                                     {'L', 4, false, "G", 5, 120, false, 5},
                                     {'L', 8, false, "A", 5, 60, false, 6},
                                     {'L', 8, false, "B", 5, 60, false, 7},
                                     {'M', 4, false, "C", 6, 120, true, 8},
                                     {'M', 4, false, "C", 6, 120, false, 9},
                                     {'L', 4, false, "B", 5, 120, false, 10},
                                     {'L', 8, true, "A", 5, 90, false, 11},
                                     {'L', 16, false, "G", 5, 30, false, 12},
                                     {'L', 4, false, "F#", 5, 120, false, 13},
                                     {'P', 4, false, "A", 5, 120, false, 14},
                                     {'L', 8, false, "E", 5, 60, false, 15},
                                     {'L', 8, false, "F#", 5, 60, false, 16},
                                     {'L', 4, true, "G", 5, 180, false, 17},
                                     {'L', 8, false, "D", 5, 60, false, 18},
                                     {'L', 4, false, "E", 5, 120, false, 19},
                                     {'M', 2, false, "G", 5, 240, true, 20},
                                     {'M', 4, false, "G", 5, 120, false, 21},
                                     {'P', 4, false, "A", 5, 120, false, 22},
                                 }));
  piece.parts.push_back(MakePart("BASS", "BASS.MUS", 2,
                                 {
                                     {'L', 2, false, "G", 4, 240, false, 4},
                                     {'L', 2, false, "E", 4, 240, false, 5},
                                     {'L', 4, false, "C", 4, 120, false, 6},
                                     {'L', 4, false, "D", 4, 120, false, 7},
                                     {'L', 2, false, "G", 4, 240, false, 8},
                                     {'L', 4, false, "C", 4, 120, false, 9},
                                     {'L', 8, false, "D", 4, 60, false, 10},
                                     {'L', 8, false, "B-", 4, 60, false, 11},
                                     {'L', 2, false, "D", 4, 240, false, 12},
                                     {'M', 2, false, "G", 4, 240, true, 13},
                                     {'M', 4, false, "G", 4, 120, false, 14},
                                     {'P', 4, false, "A", 5, 120, false, 15},
                                 }));
  return piece;
}

}  // namespace mus::notation_test
