#include "notation/clef_choice.h"

#include <algorithm>
#include <optional>

namespace mus::notation {
namespace {

struct Range {
  int low = 0;
  int high = 0;
};

// The notes each staff shows with at most two ledger lines, as MIDI numbers.
Range StaffRange(Clef clef) {
  switch (clef) {
    case Clef::kTreble:
      return {57, 84};  // A3 to C6
    case Clef::kBass:
      return {36, 64};  // C2 to E4
    default:
      return {47, 74};  // B2 to D5
  }
}

bool Holds(Clef clef, const Range& notes) {
  const Range staff = StaffRange(clef);
  return notes.low >= staff.low && notes.high <= staff.high;
}

// How far the notes reach beyond the staff's range, in semitones.
int Overreach(Clef clef, const Range& notes) {
  const Range staff = StaffRange(clef);
  return std::max(0, staff.low - notes.low) + std::max(0, notes.high - staff.high);
}

// Whether at least half the notes of `measure` lie on the staff of `clef`.
bool MostlyHolds(Clef clef, const Measure& measure) {
  const Range staff = StaffRange(clef);
  int notes = 0;
  int held = 0;
  for (const Element& element : measure) {
    if (element.rest) continue;
    const int key = MidiNoteNumber(element.pitch);
    ++notes;
    if (key >= staff.low && key <= staff.high) ++held;
  }
  return 2 * held >= notes;
}

std::optional<Range> NoteRange(const Measure& measure) {
  std::optional<Range> range;
  for (const Element& element : measure) {
    if (element.rest) continue;
    const int key = MidiNoteNumber(element.pitch);
    if (!range) range = Range{key, key};
    range->low = std::min(range->low, key);
    range->high = std::max(range->high, key);
  }
  return range;
}

// Treble or bass by where most notes lie; alto when the whole part fits it
// and neither of the others.
Clef PartClef(const std::vector<Measure>& measures) {
  std::optional<Range> whole;
  int below = 0;
  int notes = 0;
  for (const Measure& measure : measures) {
    std::optional<Range> range = NoteRange(measure);
    if (!range) continue;
    if (!whole) whole = range;
    whole->low = std::min(whole->low, range->low);
    whole->high = std::max(whole->high, range->high);
    for (const Element& element : measure) {
      if (element.rest) continue;
      ++notes;
      if (MidiNoteNumber(element.pitch) < 60) ++below;
    }
  }
  if (whole && Holds(Clef::kAlto, *whole) && !Holds(Clef::kTreble, *whole) &&
      !Holds(Clef::kBass, *whole)) {
    return Clef::kAlto;
  }
  return 2 * below > notes ? Clef::kBass : Clef::kTreble;
}

// The clef for a measure the current clef cannot hold.
Clef BestFor(const Range& notes, Clef part_clef) {
  Clef best = part_clef;
  for (Clef clef : {Clef::kTreble, Clef::kBass}) {
    if (Overreach(clef, notes) < Overreach(best, notes)) best = clef;
  }
  return best;
}

}  // namespace

std::vector<Clef> ChooseClefs(const std::vector<Measure>& measures) {
  const Clef part_clef = PartClef(measures);
  std::vector<Clef> clefs;
  Clef current = part_clef;
  for (const Measure& measure : measures) {
    std::optional<Range> notes = NoteRange(measure);
    if (notes) {
      if (MostlyHolds(part_clef, measure)) {
        current = part_clef;
      } else if (!MostlyHolds(current, measure)) {
        current = BestFor(*notes, part_clef);
      }
    }
    clefs.push_back(current);
  }
  return clefs;
}

std::vector<OctaveLine> FindOctaveLines(const Measure& measure, Clef clef) {
  // Notes this near the staff's edge may share a line with one beyond it.
  constexpr int kNearEdge = 5;
  const Range staff = StaffRange(clef);
  std::vector<OctaveLine> lines;
  std::optional<OctaveLine> open;
  bool beyond = false;
  const auto close = [&] {
    if (open && beyond) lines.push_back(*open);
    open.reset();
    beyond = false;
  };
  for (size_t i = 0; i < measure.size(); ++i) {
    if (measure[i].rest) continue;
    const int key = MidiNoteNumber(measure[i].pitch);
    // A tie runs between notes written in one octave: readers lose it
    // where a line begins or ends between them.
    const bool tied = measure[i].tie_start || measure[i].tie_stop;
    const bool high = !tied && key > staff.high - kNearEdge;
    const bool low = !tied && key < staff.low + kNearEdge;
    if (open && (open->down ? !high : !low)) close();
    if (!high && !low) continue;
    if (!open) open = OctaveLine{i, i, high};
    open->last = i;
    beyond = beyond || key > staff.high || key < staff.low;
  }
  close();
  return lines;
}

}  // namespace mus::notation
