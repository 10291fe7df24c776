/*
 * Turns short note names into measures, marks them with MarkAccidentals and writes the outcome
 * back as one string to compare. Bars matter on the way in, since alterations hold within a
 * measure, but the resulting string has no bar sign: the marks of all bars follow each other in
 * one row.
 */
#include "notation/accidentals.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace mus::notation {
namespace {

// "F#4" a note, "~F#4" one tied over from the note before, "|" a bar line.
std::vector<Measure> Measures(const std::vector<std::string>& notes) {
  // One measure exists from the start, so that notes before the first bar line have a place to go.
  std::vector<Measure> measures(1);
  for (const std::string& text : notes) {
    if (text == "|") {
      measures.emplace_back();
      continue;
    }
    Element element;
    const bool tied = text[0] == '~';
    const std::string name = tied ? text.substr(1) : text;
    element.tie_stop = tied;
    element.pitch.step = name[0];
    // Without an accidental the second character is the octave digit, which gives 0: "F4" is F, 0,
    // 4 and "Bb4" is B, -1, 4. The octave is read from the last character, so it must be a single
    // digit.
    element.pitch.alter = name[1] == '#' ? 1 : name[1] == 'b' ? -1 : 0;
    element.pitch.octave = name.back() - '0';
    measures.back().push_back(element);
  }
  return measures;
}

// Per note its accidental: # b n (natural), x double sharp, parentheses
// when cautionary, "-" for none.
std::string Shown(const std::vector<Measure>& measures) {
  std::string text;
  for (const Measure& measure : measures) {
    for (const Element& element : measure) {
      if (!text.empty()) text += ' ';
      if (!element.accidental) {
        text += '-';
        continue;
      }
      const std::string_view name = AccidentalName(*element.accidental);
      const char mark = name == "sharp"          ? '#'
                        : name == "flat"         ? 'b'
                        : name == "double-sharp" ? 'x'
                                                 : 'n';
      text += element.cautionary ? std::string("(") + mark + ")" : std::string(1, mark);
    }
  }
  return text;
}

TEST(AccidentalsTest, ShownWhereTheKeyAndTheBarDoNotSayIt) {
  struct Case {
    const char* name;
    Key key;
    std::vector<std::string> notes;
    std::string shown;
  };
  // In the cautionary case F4 agrees with the key, but the bar before left F4 at 1, so it gets
  // "(n)"; the second F4 is already known in its bar and gets none. Two bars on, the bar before
  // holds only G4, so nothing is recalled. The tied F#4 is skipped without being recorded, so the
  // next F#4 is measured against the key and needs its sharp.
  const Case cases[] = {
      {"in the key", Key{1, false}, {"G4", "F#4", "E4"}, "- - -"},
      {"against the key", Key{0, false}, {"F#4", "F#4", "F4"}, "# - n"},
      {"a natural against the signature", Key{1, false}, {"F4", "F#4"}, "n #"},
      {"each octave on its own", Key{0, false}, {"C#4", "C#5"}, "# #"},
      {"a flat in a sharp key", Key{2, false}, {"Bb4", "Bb4", "B4"}, "b - n"},
      {"cautionary in the next bar", Key{0, false}, {"F#4", "|", "F4", "F4"}, "# (n) -"},
      {"no reminder two bars on", Key{0, false}, {"F#4", "|", "G4", "|", "F4"}, "# - -"},
      {"a tie over the bar shows none and sets none",
       Key{0, false},
       {"F#4", "|", "~F#4", "F#4"},
       "# - #"},
      {"the next bar alters again", Key{0, false}, {"F#4", "|", "F#4"}, "# #"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<Measure> measures = Measures(c.notes);
    MarkAccidentals(measures, c.key);
    EXPECT_EQ(Shown(measures), c.shown);
  }
}

}  // namespace
}  // namespace mus::notation
