#include "notation/clef_choice.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace mus::notation {
namespace {

// Each bar as the MIDI numbers of its notes; an empty bar is a rest.
std::vector<Measure> Bars(const std::vector<std::vector<int>>& bars) {
  std::vector<Measure> measures;
  for (const std::vector<int>& keys : bars) {
    Measure measure;
    if (keys.empty()) {
      Element rest;
      rest.rest = true;
      measure.push_back(rest);
    }
    for (int key : keys) {
      Element note;
      note.pitch = SpelledPitch{'C', key % 12, key / 12 - 1};
      measure.push_back(note);
    }
    measures.push_back(measure);
  }
  return measures;
}

std::string Clefs(const std::vector<std::vector<int>>& bars) {
  std::string text;
  for (Clef clef : ChooseClefs(Bars(bars))) {
    text += clef == Clef::kTreble ? 'G' : clef == Clef::kBass ? 'F' : 'C';
  }
  return text;
}

TEST(ClefChoiceTest, ByRangeWithChangesForABarOrMore) {
  struct Case {
    const char* name;
    std::vector<std::vector<int>> bars;
    std::string clefs;
  };
  const Case cases[] = {
      {"a melody", {{67, 72}, {76, 60}}, "GG"},
      {"a bass line", {{43, 48}, {36, 55}}, "FF"},
      {"most notes low", {{55, 50, 48}, {62}}, "FF"},
      {"a viola part", {{50, 60, 69}, {53, 72}}, "CC"},
      {"down for a bar and back", {{72, 76}, {40, 43}, {38}, {79}}, "GFFG"},
      {"a rest keeps the clef", {{40, 43}, {}, {41}}, "FFF"},
      {"from C6 to C2", {{84, 79}, {72, 67}, {55, 48}, {43, 36}}, "GGFF"},
      {"a bar no clef holds takes the nearest", {{67}, {50, 90}, {30, 35, 70}}, "GGF"},
      {"a few notes beyond the staff keep the clef", {{67, 72}, {76, 88, 91, 72, 74}}, "GG"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Clefs(c.bars), c.clefs);
  }
}

// Per note of the bar: ">" under an 8va line, "<" under an 8vb line, "."
// for none, "r" a rest.
std::string Lines(const std::vector<int>& keys, Clef clef) {
  const Measure measure = Bars({keys})[0];
  std::string text(measure.size(), '.');
  for (size_t i = 0; i < measure.size(); ++i) {
    if (measure[i].rest) text[i] = 'r';
  }
  for (const OctaveLine& line : FindOctaveLines(measure, clef)) {
    for (size_t i = line.first; i <= line.last; ++i) text[i] = line.down ? '>' : '<';
  }
  return text;
}

TEST(ClefChoiceTest, OctaveLinesOverShortExcursions) {
  EXPECT_EQ(Lines({72, 76, 79}, Clef::kTreble), "...");
  EXPECT_EQ(Lines({72, 81, 88, 91, 76}, Clef::kTreble), ".>>>.");  // A5 near the edge joins
  EXPECT_EQ(Lines({81, 83, 76}, Clef::kTreble), "...");            // near the edge, none beyond
  EXPECT_EQ(Lines({48, 33, 31, 50}, Clef::kBass), ".<<.");
  EXPECT_EQ(Lines({88, 76, 89}, Clef::kTreble), ">.>");
  // A tied note stays out of a line, and ends the run before it.
  Measure tied = Bars({{88, 89, 91}})[0];
  tied[1].tie_start = true;
  tied[2].tie_stop = true;
  ASSERT_EQ(FindOctaveLines(tied, Clef::kTreble).size(), 1u);
  EXPECT_EQ(FindOctaveLines(tied, Clef::kTreble)[0].last, 0u);
}

}  // namespace
}  // namespace mus::notation
