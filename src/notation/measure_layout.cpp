#include "notation/measure_layout.h"

#include <algorithm>
#include <string>
#include <utility>

namespace mus::notation {
namespace {

// One score item as the notation shows it, before it is placed in measures.
struct Written {
  bool rest = false;
  SpelledPitch pitch;
  NoteValue value;
  int64_t ticks = 0;
  bool legato = false;
  bool tie_to_next = false;
  bool slur_start = false;
  bool slur_stop = false;
};

Element ValueElement(const NoteValue& value, int64_t ticks) {
  Element piece;
  piece.value = value;
  piece.ticks = ticks;
  return piece;
}

Element MeasureRest(int64_t ticks) {
  Element rest = ValueElement(NoteValue{1, false, false}, ticks);
  rest.rest = true;
  rest.whole_measure_rest = true;
  return rest;
}

void Warn(const WarningReporter& report, const ScoreItem& item, std::string message) {
  if (report) report(Warning{item.score_file, item.line_number, std::move(message)});
}

// A track with its own note unit takes its values from its ticks, since its
// length codes count in another quarter note than the notation's.
NoteValue ValueOf(const ScoreItem& item, int divisions, bool own_unit,
                  const WarningReporter& report) {
  std::optional<NoteValue> value = own_unit ? ExactNoteValue(item.ticks, divisions)
                                            : NoteValueOfLengthCode(item.length_code, item.dotted);
  if (value) return *value;
  Warn(report, item, "length code " + std::to_string(item.length_code) + " has no note value");
  return NearestNoteValue(item.ticks, divisions);
}

void SpellInto(Written& written, const ScoreItem& item, const WarningReporter& report) {
  const std::string as_written = item.letter + item.accidentals;
  std::optional<SpelledPitch> pitch = SpellPitch(item.letter, item.accidentals, item.octave_number);
  if (!pitch) {
    Warn(report, item, "pitch " + as_written + " names no note; written as a rest");
    written.rest = true;
    return;
  }
  if (pitch->respelled) {
    Warn(report, item,
         "pitch " + as_written + " has more than two accidentals one way; written as " +
             PitchName(*pitch));
  }
  written.pitch = *pitch;
}

// Items of no length sound for no time in the MIDI file either: notation
// leaves them out.
std::vector<Written> WriteItems(const Part& part, int divisions, const WarningReporter& report) {
  const bool own_unit = part.note_unit != 0 && part.note_unit != divisions;
  std::vector<Written> written;
  for (const ScoreItem& item : part.items) {
    if (item.ticks <= 0) continue;
    Written one;
    one.rest = item.kind == ItemKind::kRest;
    one.value = ValueOf(item, divisions, own_unit, report);
    one.ticks = item.ticks;
    if (!one.rest) SpellInto(one, item, report);
    one.legato = !one.rest && item.legato;
    one.tie_to_next = !one.rest && item.ties_to_next;
    written.push_back(one);
  }
  return written;
}

// A tie needs a note of the same pitch after it; anything else the MIDI file
// does with a held note is left out of the notation.
void KeepTiesToSamePitch(std::vector<Written>& written) {
  for (size_t i = 0; i < written.size(); ++i) {
    const bool same_pitch_next =
        i + 1 < written.size() && !written[i + 1].rest && written[i + 1].pitch == written[i].pitch;
    written[i].tie_to_next = written[i].tie_to_next && same_pitch_next;
  }
}

// A run of legato notes is under one slur unless it is one tied note.
void MarkSlurs(std::vector<Written>& written) {
  size_t start = 0;
  while (start < written.size()) {
    if (!written[start].legato) {
      ++start;
      continue;
    }
    size_t end = start;
    bool moves = false;
    while (end + 1 < written.size() && written[end + 1].legato) {
      moves = moves || !written[end].tie_to_next;
      ++end;
    }
    if (moves) {
      written[start].slur_start = true;
      written[end].slur_stop = true;
    }
    start = end + 1;
  }
}

class MeasureFiller {
 public:
  MeasureFiller(int divisions, int64_t measure_ticks)
      : divisions_(divisions), measure_ticks_(measure_ticks) {}

  void Place(const Written& written, bool tied_from_previous) {
    std::vector<std::pair<size_t, Element>> pieces = Pieces(written);
    for (size_t i = 0; i < pieces.size(); ++i) {
      Element& piece = pieces[i].second;
      piece.rest = written.rest;
      piece.pitch = written.pitch;
      if (written.rest) continue;
      piece.tie_stop = i > 0 || tied_from_previous;
      piece.tie_start = i + 1 < pieces.size() || written.tie_to_next;
    }
    pieces.front().second.slur_start = written.slur_start;
    pieces.back().second.slur_stop = written.slur_stop;
    for (auto& [measure, piece] : pieces) {
      if (measure == measures_.size()) measures_.emplace_back();
      measures_[measure].push_back(piece);
    }
  }

  std::vector<Measure> Finish() {
    if (position_ > 0) {
      for (Element piece : DecomposeSpan(position_, measure_ticks_ - position_, divisions_)) {
        piece.rest = true;
        measures_.back().push_back(piece);
      }
    }
    return std::move(measures_);
  }

 private:
  // The pieces of `written` with the index of the measure each goes into;
  // a note that fits its measure keeps the value it was written with.
  std::vector<std::pair<size_t, Element>> Pieces(const Written& written) {
    std::vector<std::pair<size_t, Element>> pieces;
    const bool fits = position_ + written.ticks <= measure_ticks_;
    int64_t left = written.ticks;
    while (left > 0) {
      const int64_t chunk = std::min(left, measure_ticks_ - position_);
      std::vector<Element> chunk_pieces;
      if (written.rest && position_ == 0 && chunk == measure_ticks_) {
        chunk_pieces.push_back(MeasureRest(chunk));
      } else if (fits) {
        chunk_pieces.push_back(ValueElement(written.value, chunk));
      } else {
        chunk_pieces = DecomposeSpan(position_, chunk, divisions_);
      }
      for (Element& piece : chunk_pieces) pieces.emplace_back(measure_index_, piece);
      Advance(chunk);
      left -= chunk;
    }
    return pieces;
  }

  void Advance(int64_t ticks) {
    position_ += ticks;
    if (position_ == measure_ticks_) {
      position_ = 0;
      ++measure_index_;
    }
  }

  int divisions_;
  int64_t measure_ticks_;
  int64_t position_ = 0;
  size_t measure_index_ = 0;
  std::vector<Measure> measures_;
};

// The beams of one group of notes: at each level the notes short enough for
// it are joined, and one alone there gets a hook toward its neighbours.
void BeamGroup(const std::vector<Element*>& group) {
  if (group.size() < 2) return;
  for (int level = 0; level < kBeamLevels; ++level) {
    const int shortest = 8 << level;
    const auto takes = [&](size_t i) {
      return i < group.size() && group[i]->value.denominator >= shortest;
    };
    for (size_t i = 0; i < group.size(); ++i) {
      if (!takes(i)) continue;
      const bool before = i > 0 && takes(i - 1);
      const bool after = takes(i + 1);
      Beam beam = before && after        ? Beam::kContinue
                  : before               ? Beam::kEnd
                  : after                ? Beam::kBegin
                  : i + 1 < group.size() ? Beam::kForwardHook
                                         : Beam::kBackwardHook;
      group[i]->beams[level] = beam;
    }
  }
}

// Brackets a run of triplet values; a lone one stays without, since a
// bracket needs a first and a last note (MuseScore reads one note that is
// both as a stop without a start).
void Bracket(std::vector<Element*>& run) {
  if (run.size() >= 2) {
    run.front()->tuplet_start = true;
    run.back()->tuplet_stop = true;
  }
  run.clear();
}

// Three triplet values in the time of two plain ones make one bracket; a
// run that stops short is bracketed as far as it goes.
void MarkTuplets(Measure& measure) {
  std::vector<Element*> run;
  int filled = 0;
  int target = 0;
  for (Element& element : measure) {
    if (!element.value.triplet || element.whole_measure_rest) {
      Bracket(run);
      continue;
    }
    if (run.empty()) {
      filled = 0;
      target = 2 * WholeFraction384(NoteValue{element.value.denominator, false, false});
    }
    filled += WholeFraction384(element.value);
    run.push_back(&element);
    if (filled >= target) Bracket(run);
  }
  Bracket(run);
}

// The notes shorter than a quarter within one beat are beamed together; a
// rest, a longer note or the next beat ends the group.
void MarkBeams(Measure& measure, int divisions) {
  std::vector<Element*> group;
  int64_t group_beat = -1;
  int64_t position = 0;
  for (Element& element : measure) {
    const bool beamable = !element.rest && element.value.denominator >= 8;
    const int64_t beat = position / divisions;
    const bool within_beat = position + element.ticks <= (beat + 1) * divisions;
    if (!beamable || !within_beat || beat != group_beat) {
      BeamGroup(group);
      group.clear();
    }
    if (beamable && within_beat) {
      group.push_back(&element);
      group_beat = beat;
    }
    position += element.ticks;
  }
  BeamGroup(group);
}

bool MostlyBelowMiddleC(const std::vector<Written>& written) {
  int notes = 0;
  int below = 0;
  for (const Written& one : written) {
    if (one.rest) continue;
    ++notes;
    if (MidiNoteNumber(one.pitch) < 60) ++below;
  }
  return 2 * below > notes;
}

// Plain and dotted values, or triplets, that last a whole number of ticks.
std::vector<std::pair<int64_t, NoteValue>> ValuesLongestFirst(int divisions, bool triplets) {
  std::vector<std::pair<int64_t, NoteValue>> values;
  for (bool dotted : {false, true}) {
    if (triplets && dotted) continue;
    for (int denominator : {1, 2, 4, 8, 16, 32, 64}) {
      NoteValue value{denominator, dotted, triplets};
      if (std::optional<int64_t> ticks = ExactTicks(value, divisions); ticks && *ticks > 0) {
        values.emplace_back(*ticks, value);
      }
    }
  }
  std::stable_sort(values.begin(), values.end(),
                   [](const auto& a, const auto& b) { return a.first > b.first; });
  return values;
}

// As many of the longest values as fit, then of the next, and so on.
std::vector<Element> LongestFirst(int64_t ticks, int divisions, bool with_triplets) {
  std::vector<Element> pieces;
  int64_t left = ticks;
  for (bool triplets : {false, true}) {
    if (triplets && !with_triplets) break;
    for (const auto& [length, value] : ValuesLongestFirst(divisions, triplets)) {
      for (; length <= left; left -= length) pieces.push_back(ValueElement(value, length));
    }
  }
  return pieces;
}

int64_t Sum(const std::vector<Element>& pieces) {
  int64_t ticks = 0;
  for (const Element& piece : pieces) ticks += piece.ticks;
  return ticks;
}

}  // namespace

std::vector<Element> DecomposeTicks(int64_t ticks, int divisions) {
  if (std::optional<NoteValue> exact = ExactNoteValue(ticks, divisions)) {
    return {ValueElement(*exact, ticks)};
  }
  // Triplets only where they make the ticks add up exactly.
  std::vector<Element> pieces = LongestFirst(ticks, divisions, false);
  if (Sum(pieces) != ticks) {
    std::vector<Element> with_triplets = LongestFirst(ticks, divisions, true);
    if (Sum(with_triplets) == ticks) return with_triplets;
  }
  if (pieces.empty()) return {ValueElement(NearestNoteValue(ticks, divisions), ticks)};
  pieces.back().ticks += ticks - Sum(pieces);
  return pieces;
}

std::vector<Element> DecomposeSpan(int64_t start, int64_t ticks, int divisions) {
  const int64_t end = start + ticks;
  const int64_t first_beat = std::min(end, (start + divisions - 1) / divisions * divisions);
  const int64_t last_beat = std::max(first_beat, end / divisions * divisions);
  std::vector<std::pair<int64_t, int64_t>> spans = {{start, first_beat}};
  // From the first beat on, one value if one fits (a dotted quarter stays one).
  if (ExactNoteValue(end - first_beat, divisions)) {
    spans.emplace_back(first_beat, end);
  } else {
    spans.emplace_back(first_beat, last_beat);
    spans.emplace_back(last_beat, end);
  }
  std::vector<Element> pieces;
  for (auto [from, to] : spans) {
    if (to <= from) continue;
    std::vector<Element> part = DecomposeTicks(to - from, divisions);
    pieces.insert(pieces.end(), part.begin(), part.end());
  }
  return pieces;
}

PartLayout LayOutPart(const Part& part, int divisions, int64_t measure_ticks,
                      const WarningReporter& report) {
  std::vector<Written> written = WriteItems(part, divisions, report);
  KeepTiesToSamePitch(written);
  MarkSlurs(written);
  MeasureFiller filler(divisions, measure_ticks);
  for (size_t i = 0; i < written.size(); ++i) {
    filler.Place(written[i], i > 0 && written[i - 1].tie_to_next);
  }
  PartLayout layout{filler.Finish(), MostlyBelowMiddleC(written)};
  for (Measure& measure : layout.measures) {
    MarkTuplets(measure);
    MarkBeams(measure, divisions);
  }
  return layout;
}

void PadWithMeasureRests(PartLayout& layout, size_t measure_count, int64_t measure_ticks) {
  while (layout.measures.size() < measure_count) {
    layout.measures.push_back({MeasureRest(measure_ticks)});
  }
}

}  // namespace mus::notation
