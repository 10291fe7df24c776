// Lays one part's score items out in measures: note values, pitches spelled
// in the key, ties (a held note is written as the pitch that sounds), slurs,
// triplet brackets, rests merged by the beat, beams by the beat (by half bars
// of eighths in 4/4), accidentals; a note or rest that crosses a bar line is
// split there and the last measure is filled with rests.
// Requires positive divisions and measure ticks; warnings go to the reporter.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "notation/key_signature.h"
#include "notation/notation_model.h"
#include "notation/note_value.h"
#include "notation/pitch_spelling.h"

namespace mus::notation {

enum class Beam { kNone, kBegin, kContinue, kEnd, kForwardHook, kBackwardHook };

// Beams of the eighth, 16th, 32nd and 64th levels.
constexpr int kBeamLevels = 4;

struct Element {
  bool rest = false;
  bool whole_measure_rest = false;  // a rest that fills its measure: no note value shown
  SpelledPitch pitch;
  NoteValue value;
  int64_t ticks = 0;
  bool tie_stop = false;
  bool tie_start = false;
  bool slur_start = false;
  bool slur_stop = false;
  bool tuplet_start = false;
  bool tuplet_stop = false;
  // The bracket's normal notes when they are shorter than this note's own
  // value (a triplet cut by a bar line: its pieces are whole 16th triplets);
  // 0 for the note's own value.
  int tuplet_base = 0;
  std::array<Beam, kBeamLevels> beams{};
  std::optional<int> accidental;  // the alteration shown; none: no accidental
  bool cautionary = false;        // a reminder, in parentheses
  int velocity = 100;             // of the note's note-on
};

using Measure = std::vector<Element>;

struct PartLayout {
  std::vector<Measure> measures;
};

// What every part of a piece is laid out in.
struct LayoutFrame {
  int divisions = 120;          // notation ticks per quarter note
  int64_t measure_ticks = 480;  // notation ticks per measure
  int scale = 1;                // notation ticks per tick of the event text
  int piece_unit = 120;         // the piece's note unit: event-text ticks per quarter
  Key key;
};

// The measures of `part`.
PartLayout LayOutPart(const Part& part, const LayoutFrame& frame, const WarningReporter& report);

// The number of measures LayOutPart makes of `part`, and the same warnings,
// without laying it out.
size_t MeasureCount(const Part& part, const LayoutFrame& frame, const WarningReporter& report);

// The length of `item` as written, in event-text ticks times `scale`, when
// it is a whole number; `unit` is the track's note unit.
std::optional<int64_t> WrittenTicks(const ScoreItem& item, int unit, int scale);

// Adds whole-measure rests until the part has `measure_count` measures.
void PadWithMeasureRests(PartLayout& layout, size_t measure_count, int64_t measure_ticks);

// The values that make up `ticks`: one if it fits, else values of the kind
// of `tuplet` (1: none) if they add up, else plain and dotted values longest
// first and tuplets (triplets by default) for what they leave. A remainder
// that no value fits is added to the last of them, so the ticks add up.
std::vector<Element> DecomposeTicks(int64_t ticks, int divisions, int tuplet = 1);

// The values of a span that starts `start` ticks into its measure, cut at the
// beats (quarter notes), so that the notes after the first start on a beat.
std::vector<Element> DecomposeSpan(int64_t start, int64_t ticks, int divisions);

}  // namespace mus::notation
