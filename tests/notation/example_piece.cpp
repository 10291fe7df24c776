#include "example_piece.h"

#include <random>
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
  const char* pitch;
  int octave_number;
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
  for (const Line& line : lines) {
    ScoreItem item;
    item.kind = line.kind == 'P' ? ItemKind::kRest : ItemKind::kNote;
    item.length_code = line.length_code;
    item.dotted = line.dotted;
    item.letter = line.pitch[0];
    item.accidentals = line.pitch + 1;
    item.octave_number = line.octave_number;
    item.ticks = line.ticks;
    item.legato = line.kind == 'M';
    item.ties_to_next = line.ties_to_next;
    item.score_file = file;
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
  piece.parts.push_back(MakePart("VOICE1: TUNE", "TUNE.MUS", 1,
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
  piece.parts.push_back(MakePart("VOICE2: BASS", "BASS.MUS", 2,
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

notation::Piece FeaturePiece() {
  notation::Piece piece;
  piece.divisions = 120;
  piece.time_signature = "3/4";
  piece.bar_length = 0.75f;
  piece.midi_division = 240;
  Part high = MakePart("VOICE1: HIGH", "HIGH.MUS", 3,
                       {
                           {'L', 12, false, "C", 6, 40, false, 3},
                           {'L', 12, false, "D", 6, 40, false, 4},
                           {'L', 12, false, "E", 6, 40, false, 5},
                           {'L', 2, true, "F", 6, 360, false, 6},  // across the bar line
                           {'M', 8, false, "G", 6, 60, false, 7},
                           {'M', 8, false, "A", 6, 60, false, 8},
                           {'M', 4, false, "B", 6, 120, true, 9},
                           {'M', 4, false, "B", 6, 120, false, 10},  // tied across the bar line
                           {'P', 2, false, "A", 5, 240, false, 11},
                           {'L', 6, false, "C#", 6, 80, false, 12},
                           {'L', 6, false, "Eb", 6, 80, false, 13},
                           {'L', 6, false, "G+", 6, 80, false, 14},
                           {'L', 16, false, "B-", 6, 30, false, 15},
                           {'L', 16, false, "D##", 6, 30, false, 16},
                           {'L', 8, true, "C", 7, 90, false, 17},
                       });
  high.program = 40;
  piece.parts.push_back(high);
  piece.parts.push_back(MakePart("VOICE2: LOW", "LOW.MUS", 4,
                                 {
                                     {'L', 1, false, "C", 3, 480, false, 3},
                                     {'P', 4, true, "A", 5, 180, false, 4},
                                     {'L', 8, false, "G", 2, 60, false, 5},
                                     {'L', 2, false, "F", 3, 240, false, 6},
                                     {'P', 1, false, "A", 5, 480, false, 7},
                                 }));
  Part own_unit = MakePart("VOICE3: QUICK", "QUICK.MUS", 5,
                           {
                               {'L', 4, false, "E", 5, 60, false, 3},
                               {'L', 4, false, "F", 5, 60, false, 4},
                               {'L', 2, true, "G", 5, 180, false, 5},
                               {'L', 1, false, "A", 5, 240, false, 6},
                           });
  own_unit.note_unit = 60;
  piece.parts.push_back(own_unit);
  return piece;
}

notation::Piece GeneratedPiece(unsigned seed, int notes) {
  std::mt19937 random(seed);
  const auto pick = [&](int count) { return static_cast<int>(random() % count); };
  notation::Piece piece;
  const bool waltz = pick(2) == 0;
  piece.time_signature = waltz ? "3/4" : "4/4";
  piece.bar_length = waltz ? 0.75f : 1;
  // No 64th: at the note unit 120 it is 7 ticks in the event text and 7.5 in
  // notation, and MuseScore times notes by their values.
  const int codes[] = {1, 2, 4, 8, 16, 32, 3, 6, 12, 24, 48, 4, 4, 8, 8, 16};
  const char* pitches[] = {"C", "D", "E", "F", "G", "A", "B", "F#", "B-", "Eb", "C+", "G##"};
  for (int voice = 1; voice <= 2; ++voice) {
    std::vector<Line> lines;
    for (int line = 0; line < notes; ++line) {
      const int code = codes[pick(16)];
      const char kind = pick(6) == 0 ? 'P' : pick(3) == 0 ? 'M' : 'L';
      const bool dotted = kind != 'P' && code <= 16 && pick(4) == 0;
      const int64_t plain = 120 * 4 / code;
      Line next{
          kind,  code,    dotted, pitches[pick(12)], 3 + pick(5), dotted ? plain * 3 / 2 : plain,
          false, line + 3};
      if (kind == 'P') next.pitch = "A";
      // An M line ties to a following line of the same pitch.
      if (!lines.empty() && lines.back().kind == 'M' && kind != 'P' && pick(2) == 0) {
        next.pitch = lines.back().pitch;
        next.octave_number = lines.back().octave_number;
        lines.back().ties_to_next = true;
      }
      lines.push_back(next);
    }
    const std::string name = "GEN" + std::to_string(voice);
    piece.parts.push_back(
        MakePart("VOICE" + std::to_string(voice) + ": " + name, name + ".MUS", voice, lines));
  }
  return piece;
}

}  // namespace mus::notation_test
