#include "notation/accidentals.h"

#include <map>
#include <utility>

namespace mus::notation {
namespace {

// A letter in one octave: accidentals hold for it to the end of the bar.
using StaffPlace = std::pair<char, int>;
using BarAlterations = std::map<StaffPlace, int>;

void MarkMeasure(Measure& measure, const Key& key, const BarAlterations& before,
                 BarAlterations& now) {
  for (Element& element : measure) {
    if (element.rest || element.tie_stop) continue;
    const StaffPlace place{element.pitch.step, element.pitch.octave};
    const int key_alter = KeyAlter(key, place.first);
    const auto known = now.find(place);
    const int in_force = known != now.end() ? known->second : key_alter;
    if (element.pitch.alter != in_force) {
      element.accidental = element.pitch.alter;
    } else if (known == now.end()) {
      // Altered in the bar before: the reader is told the key holds again.
      const auto last_bar = before.find(place);
      if (last_bar != before.end() && last_bar->second != key_alter) {
        element.accidental = element.pitch.alter;
        element.cautionary = true;
      }
    }
    now[place] = element.pitch.alter;
  }
}

}  // namespace

void MarkAccidentals(std::vector<Measure>& measures, const Key& key) {
  BarAlterations before;
  for (Measure& measure : measures) {
    BarAlterations now;
    MarkMeasure(measure, key, before, now);
    before = std::move(now);
  }
}

std::string_view AccidentalName(int alter) {
  switch (alter) {
    case -2:
      return "flat-flat";
    case -1:
      return "flat";
    case 1:
      return "sharp";
    case 2:
      return "double-sharp";
    default:
      return "natural";
  }
}

}  // namespace mus::notation
