// The neutral model of a piece that the MusicXML writer reads: what the
// score lines said (note values, pitches as written, legato) and the ticks
// the event text gave them. The conversion fills it in; nothing here reads
// files or knows the event text.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "notation/key_signature.h"

namespace mus::notation {

enum class ItemKind { kNote, kRest };

// One note line of a score, in order.
struct ScoreItem {
  ItemKind kind = ItemKind::kNote;
  int length_code = 4;  // as written: 1, 2, 4 ... 64, 3 ... 48, or any other
  bool dotted = false;
  char letter = 'C';        // the pitch letter as written, either case
  std::string accidentals;  // as written: '#' and '+' up, '-' and 'b' down
  int octave_number = 5;    // after the track's octave shift; 5 holds middle C (60)
  int64_t ticks = 0;        // the duration exactly as the event text has it
  int velocity = 100;       // of the note's note-on, 0 to 127
  bool legato = false;      // an M line
  bool ties_to_next = false;
  int line_number = 0;  // in the part's score file, for warnings
};

struct Part {
  std::string name;            // the score file's name without its extension: "TUNE"
  int channel = 1;             // 1 to 16
  int program = 0;             // as the event text writes it: 0 to 127
  int volume = 100;            // the velocity of the track's notes, 0 to 127
  int note_unit = 0;           // this track's ticks per quarter; 0 when it is the piece's
  bool program_given = false;  // a program other than the default was chosen
  std::string score_file;      // where the items came from, for warnings
  std::vector<ScoreItem> items;
};

// The header track's values come from the first score file: its note unit is
// the notation's quarter note, its division and the fixed header tempo give
// the length of a tick in the MIDI file.
struct Piece {
  int divisions = 120;                 // the first track's note unit
  std::string time_signature = "4/4";  // as the event text writes it, "n/4"
  float bar_length = 1;                // in whole notes, as the header line gives it
  int midi_division = 240;             // the event text's division: ticks per MIDI quarter
  int64_t microseconds_per_midi_quarter = 999999;  // the header track's tempo
  std::vector<Part> parts;
  std::string title;       // the work title; empty: none
  std::string subtitle;    // shown under the title; empty: none
  std::optional<Key> key;  // the key signature; none: inferred from the pitches
  // Where warnings about the piece as a whole point: the first score's header.
  std::string first_score;
};

// A score line that notation cannot show as written; the work goes on.
struct Warning {
  std::string score_file;  // empty for the piece as a whole
  int line_number = 0;
  std::string message;
};

using WarningReporter = std::function<void(const Warning&)>;

// "mus: tune.mus:12: notation: length code 5 has no note value".
std::string WarningText(const Warning& warning);

}  // namespace mus::notation
