#include "notation/measure_layout.h"

#include <algorithm>
#include <string>
#include <utility>

#include "notation/accidentals.h"

namespace mus::notation {
namespace {

// One score item as the notation shows it, before it is placed in measures.
struct Written {
  bool rest = false;
  SpelledPitch pitch;
  NoteValue value;
  bool value_fits = true;  // `value` lasts `ticks`; else the ticks are cut by the beat
  int64_t ticks = 0;
  int velocity = 100;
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
  Element rest = ValueElement(NoteValue{1, false, 1}, ticks);
  rest.rest = true;
  rest.whole_measure_rest = true;
  return rest;
}

// Reports what is said of `item`, at its line of `part`'s score file.
class ItemWarner {
 public:
  ItemWarner(const WarningReporter& report, const Part& part) : report_(report), part_(part) {}

  void operator()(const ScoreItem& item, std::string message) const {
    if (report_) report_(Warning{part_.score_file, item.line_number, std::move(message)});
  }

 private:
  const WarningReporter& report_;
  const Part& part_;
};

// A track with its own note unit takes its values from its ticks, since its
// length codes count in another quarter note than the notation's.
NoteValue ValueOf(const ScoreItem& item, int64_t ticks, const LayoutFrame& frame, bool own_unit,
                  const ItemWarner& warn) {
  std::optional<NoteValue> value = own_unit ? ExactNoteValue(ticks, frame.divisions)
                                            : NoteValueOfLengthCode(item.length_code, item.dotted);
  if (value) return *value;
  warn(item, "length code " + std::to_string(item.length_code) + " has no note value");
  return NearestNoteValue(ticks, frame.divisions);
}

std::optional<SpelledPitch> SpellItem(const ScoreItem& item, const Key& key,
                                      const ItemWarner& warn) {
  const std::string as_written = item.letter + item.accidentals;
  std::optional<SpelledPitch> pitch = SpellPitch(item.letter, item.accidentals, item.octave_number);
  if (!pitch) {
    warn(item, "pitch " + as_written + " names no note; written as a rest");
    return std::nullopt;
  }
  const SpelledPitch in_key = SpellInKey(*pitch, key);
  if (pitch->respelled) {
    warn(item, "pitch " + as_written + " has more than two accidentals one way; written as " +
                   PitchName(in_key));
  }
  return in_key;
}

// A line the conversion ties to the note before sounds that note on: it is
// written as that pitch, whatever it says (another octave, or a rest, which
// ends a note of pitch A held by an M line only with its own length).
void HoldPitch(Written& one, const Written& held, const ScoreItem& item,
               const std::optional<SpelledPitch>& own, const ItemWarner& warn) {
  if (!one.rest && own && MidiNoteNumber(*own) != MidiNoteNumber(held.pitch)) {
    warn(item, "tie to " + PitchName(*own) + " holds " + PitchName(held.pitch) + "; written as " +
                   PitchName(held.pitch) + " tied");
  }
  one.rest = false;
  one.pitch = held.pitch;
}

// Rests one after another are one rest, cut by the beat when placed.
bool MergeRest(std::vector<Written>& written, const Written& one) {
  if (!one.rest || written.empty() || !written.back().rest) return false;
  written.back().ticks += one.ticks;
  written.back().value_fits = false;
  return true;
}

// Items of no length sound for no time in the MIDI file either: notation
// leaves them out, and says so for a note.
std::vector<Written> WriteItems(const Part& part, const LayoutFrame& frame,
                                const WarningReporter& report) {
  const int unit = part.note_unit != 0 ? part.note_unit : frame.piece_unit;
  const bool own_unit = unit != frame.piece_unit;
  const ItemWarner warn(report, part);
  std::vector<Written> written;
  for (const ScoreItem& item : part.items) {
    if (item.ticks <= 0) {
      if (item.kind == ItemKind::kNote && item.ticks == 0) {
        warn(item, "a note of no length in the MIDI file is not written");
      }
      continue;
    }
    Written one;
    one.rest = item.kind == ItemKind::kRest;
    one.ticks = WrittenTicks(item, unit, frame.scale).value_or(item.ticks * frame.scale);
    one.value = ValueOf(item, one.ticks, frame, own_unit, warn);
    one.velocity = item.velocity;
    std::optional<SpelledPitch> own;
    if (!one.rest) own = SpellItem(item, frame.key, warn);
    if (own) one.pitch = *own;
    one.rest = one.rest || !own;
    const bool held = !written.empty() && written.back().tie_to_next && !written.back().rest;
    if (held) HoldPitch(one, written.back(), item, own, warn);
    one.legato = !one.rest && item.legato;
    one.tie_to_next = !one.rest && item.ties_to_next;
    if (!MergeRest(written, one)) written.push_back(one);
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
      piece.velocity = written.velocity;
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

  // Fills the last measure with rests: after a tuplet, rests of its kind
  // up to the next beat where they fit, then rests by the beat.
  std::vector<Measure> Finish() {
    if (position_ == 0) return std::move(measures_);
    const int tuplet = measures_.back().back().value.tuplet;
    const int64_t beat = std::min(measure_ticks_, (position_ / divisions_ + 1) * divisions_);
    std::vector<Element> rests;
    if (tuplet > 1) rests = DecomposeTicks(beat - position_, divisions_, tuplet);
    if (rests.empty() || rests.front().value.tuplet != tuplet) {
      rests = DecomposeSpan(position_, measure_ticks_ - position_, divisions_);
    } else if (beat < measure_ticks_) {
      std::vector<Element> more = DecomposeSpan(beat, measure_ticks_ - beat, divisions_);
      rests.insert(rests.end(), more.begin(), more.end());
    }
    for (Element piece : rests) {
      piece.rest = true;
      measures_.back().push_back(piece);
    }
    return std::move(measures_);
  }

 private:
  // The pieces of `written` with the index of the measure each goes into;
  // a note that fits its measure keeps the value it was written with.
  std::vector<std::pair<size_t, Element>> Pieces(const Written& written) {
    std::vector<std::pair<size_t, Element>> pieces;
    // A rest keeps one value only where it starts on a multiple of it.
    const bool fits = position_ + written.ticks <= measure_ticks_ && written.value_fits &&
                      (!written.rest || position_ % written.ticks == 0);
    int64_t left = written.ticks;
    while (left > 0) {
      const int64_t chunk = std::min(left, measure_ticks_ - position_);
      std::vector<Element> chunk_pieces;
      if (written.rest && position_ == 0 && chunk == measure_ticks_) {
        chunk_pieces.push_back(MeasureRest(chunk));
      } else if (fits) {
        chunk_pieces.push_back(ValueElement(written.value, chunk));
      } else {
        // A tuplet note keeps to its own kind of value; others are cut by the beat.
        chunk_pieces = written.value.tuplet > 1
                           ? DecomposeTicks(chunk, divisions_, written.value.tuplet)
                           : DecomposeSpan(position_, chunk, divisions_);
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

// A run that is no whole group of its first value's kind may still be one
// of a shorter value (a triplet eighth and a triplet 16th make three 16th
// triplets): its notes then name that value as their normal notes.
void Rebase(std::vector<Element*>& run, int64_t filled, int divisions) {
  const NoteValue& first = run.front()->value;
  for (int denominator = first.denominator * 2; denominator <= 64; denominator *= 2) {
    const std::optional<int64_t> plain = ExactTicks(NoteValue{denominator, false, 1}, divisions);
    if (plain && NormalNotes(first) * *plain == filled) {
      for (Element* element : run) element->tuplet_base = denominator;
      return;
    }
  }
}

// Brackets a run of tuplet values; a lone one stays without, since a
// bracket needs a first and a last note (MuseScore reads one note that is
// both as a stop without a start).
void Bracket(std::vector<Element*>& run, int64_t filled, int64_t target, int divisions) {
  if (!run.empty() && filled < target) Rebase(run, filled, divisions);
  if (run.size() >= 2) {
    run.front()->tuplet_start = true;
    run.back()->tuplet_stop = true;
  }
  run.clear();
}

// The tuplet values of one kind in the time of their normal notes of the
// first one's plain value make one bracket (three triplet eighths in the
// time of two eighths); a run that stops short is bracketed as far as it goes.
void MarkTuplets(Measure& measure, int divisions) {
  std::vector<Element*> run;
  int64_t filled = 0;
  int64_t target = 0;
  for (Element& element : measure) {
    const bool joins = run.empty() || element.value.tuplet == run.front()->value.tuplet;
    if (element.value.tuplet == 1 || element.whole_measure_rest || !joins) {
      Bracket(run, filled, target, divisions);
    }
    if (element.value.tuplet == 1 || element.whole_measure_rest) continue;
    if (run.empty()) {
      filled = 0;
      target = NormalNotes(element.value) *
               ExactTicks(PlainValue(element.value), divisions).value_or(element.ticks);
    }
    filled += element.ticks;
    run.push_back(&element);
    if (filled >= target) Bracket(run, filled, target, divisions);
  }
  Bracket(run, filled, target, divisions);
}

// Two plain eighths that fill one beat.
bool IsEighthPair(const std::vector<Element*>& group, int divisions) {
  return group.size() == 2 && group[0]->value == NoteValue{8, false, 1} &&
         group[1]->value == NoteValue{8, false, 1} &&
         group[0]->ticks + group[1]->ticks == divisions;
}

// The notes shorter than a quarter within one beat are beamed together; a
// rest, a longer note or the next beat ends the group. With `half_bars`
// (4/4), eighths that fill the two beats of a half bar are beamed as four.
void MarkBeams(Measure& measure, int divisions, bool half_bars) {
  std::vector<std::vector<Element*>> groups;
  std::vector<int64_t> beats;
  std::vector<Element*> group;
  int64_t group_beat = -1;
  int64_t position = 0;
  const auto end_group = [&] {
    if (!group.empty()) {
      groups.push_back(group);
      beats.push_back(group_beat);
    }
    group.clear();
  };
  for (Element& element : measure) {
    const bool beamable = !element.rest && element.value.denominator >= 8;
    const int64_t beat = position / divisions;
    const bool within_beat = position + element.ticks <= (beat + 1) * divisions;
    if (!beamable || !within_beat || beat != group_beat) end_group();
    if (beamable && within_beat) {
      group.push_back(&element);
      group_beat = beat;
    }
    position += element.ticks;
  }
  end_group();
  for (size_t i = 0; i < groups.size(); ++i) {
    const bool pairs = half_bars && i + 1 < groups.size() && beats[i] % 2 == 0 &&
                       beats[i + 1] == beats[i] + 1 && IsEighthPair(groups[i], divisions) &&
                       IsEighthPair(groups[i + 1], divisions);
    if (pairs) {
      groups[i].insert(groups[i].end(), groups[i + 1].begin(), groups[i + 1].end());
      BeamGroup(groups[i]);
      ++i;
      continue;
    }
    BeamGroup(groups[i]);
  }
}

// Plain and dotted values, or the values of one tuplet kind, that last a
// whole number of ticks.
std::vector<std::pair<int64_t, NoteValue>> ValuesLongestFirst(int divisions, int tuplet) {
  std::vector<std::pair<int64_t, NoteValue>> values;
  for (bool dotted : {false, true}) {
    if (tuplet > 1 && dotted) continue;
    for (int denominator : {1, 2, 4, 8, 16, 32, 64}) {
      NoteValue value{denominator, dotted, tuplet};
      if (std::optional<int64_t> ticks = ExactTicks(value, divisions); ticks && *ticks > 0) {
        values.emplace_back(*ticks, value);
      }
    }
  }
  std::stable_sort(values.begin(), values.end(),
                   [](const auto& a, const auto& b) { return a.first > b.first; });
  return values;
}

// As many of the longest values of the first kind (1: plain and dotted,
// else a tuplet) as fit, then of the next, and so on; then the same with
// the next kind for what is left.
std::vector<Element> LongestFirst(int64_t ticks, int divisions, std::initializer_list<int> kinds) {
  std::vector<Element> pieces;
  int64_t left = ticks;
  for (int kind : kinds) {
    for (const auto& [length, value] : ValuesLongestFirst(divisions, kind)) {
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

std::vector<Element> DecomposeTicks(int64_t ticks, int divisions, int tuplet) {
  if (std::optional<NoteValue> exact = ExactNoteValue(ticks, divisions)) {
    return {ValueElement(*exact, ticks)};
  }
  // A piece of a tuplet note in values of its own kind where they add up;
  // else plain values, with tuplet values only where they make it exact.
  if (tuplet > 1) {
    std::vector<Element> own_kind = LongestFirst(ticks, divisions, {tuplet});
    if (Sum(own_kind) == ticks) return own_kind;
  }
  std::vector<Element> pieces = LongestFirst(ticks, divisions, {1});
  if (Sum(pieces) != ticks) {
    std::vector<Element> with_tuplets =
        LongestFirst(ticks, divisions, {1, tuplet > 1 ? tuplet : 3});
    if (Sum(with_tuplets) == ticks) return with_tuplets;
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

std::optional<int64_t> WrittenTicks(const ScoreItem& item, int unit, int scale) {
  if (item.length_code <= 0) return std::nullopt;
  // unit x 4 / code quarters, x 3/2 when dotted.
  const int64_t numerator = int64_t{unit} * 4 * (item.dotted ? 3 : 2) * scale;
  const int64_t denominator = int64_t{item.length_code} * 2;
  if (numerator % denominator != 0) return std::nullopt;
  return numerator / denominator;
}

PartLayout LayOutPart(const Part& part, const LayoutFrame& frame, const WarningReporter& report) {
  std::vector<Written> written = WriteItems(part, frame, report);
  KeepTiesToSamePitch(written);
  MarkSlurs(written);
  MeasureFiller filler(frame.divisions, frame.measure_ticks);
  for (size_t i = 0; i < written.size(); ++i) {
    filler.Place(written[i], i > 0 && written[i - 1].tie_to_next);
  }
  PartLayout layout{filler.Finish()};
  const bool half_bars = frame.measure_ticks == int64_t{4} * frame.divisions;
  for (Measure& measure : layout.measures) {
    MarkTuplets(measure, frame.divisions);
    MarkBeams(measure, frame.divisions, half_bars);
  }
  MarkAccidentals(layout.measures, frame.key);
  return layout;
}

size_t MeasureCount(const Part& part, const LayoutFrame& frame, const WarningReporter& report) {
  int64_t ticks = 0;
  for (const Written& one : WriteItems(part, frame, report)) ticks += one.ticks;
  return static_cast<size_t>((ticks + frame.measure_ticks - 1) / frame.measure_ticks);
}

void PadWithMeasureRests(PartLayout& layout, size_t measure_count, int64_t measure_ticks) {
  while (layout.measures.size() < measure_count) {
    layout.measures.push_back({MeasureRest(measure_ticks)});
  }
}

}  // namespace mus::notation
