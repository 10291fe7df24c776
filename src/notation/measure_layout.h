// Lays one part's score items out in measures: note values, pitches, ties,
// slurs, triplet brackets and beams by the beat; a note or rest that crosses
// a bar line is split there and the last measure is filled with rests.
// Requires positive `divisions` and `measure_ticks`; warnings go to the reporter.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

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
  std::array<Beam, kBeamLevels> beams{};
};

using Measure = std::vector<Element>;

struct PartLayout {
  std::vector<Measure> measures;
  bool bass_clef = false;  // most of its notes lie below middle C
};

// The measures of `part`; `divisions` ticks make a quarter note.
PartLayout LayOutPart(const Part& part, int divisions, int64_t measure_ticks,
                      const WarningReporter& report);

// Adds whole-measure rests until the part has `measure_count` measures.
void PadWithMeasureRests(PartLayout& layout, size_t measure_count, int64_t measure_ticks);

// The values that make up `ticks`: one if it fits, else plain and dotted
// values longest first and triplets for what they leave. A remainder that no
// value fits is added to the last of them, so the ticks add up.
std::vector<Element> DecomposeTicks(int64_t ticks, int divisions);

// The values of a span that starts `start` ticks into its measure, cut at the
// beats (quarter notes), so that the notes after the first start on a beat.
std::vector<Element> DecomposeSpan(int64_t start, int64_t ticks, int divisions);

}  // namespace mus::notation
