/*
 * Lays out small hand-built parts with LayOutPart and compares the result, folded into one line of
 * text, with an expected string. The item builders fill ScoreItems, LayOut wraps them in a Part
 * and a frame of 120 ticks to the quarter, and Render or RenderBeams turns the measures into text.
 * The cases cover splitting at bar lines, tuplets, ties and slurs, beams, warnings and padding.
 * Tick counts in the tables are written out by hand, so they hold only for that quarter of 120
 * ticks.
 */
#include "notation/measure_layout.h"

#include <gtest/gtest.h>

#include <numeric>
#include <string>
#include <vector>

namespace mus::notation {
namespace {

// Ticks of a quarter note. The tables rest on it: a whole is 480, an eighth 60, a triplet eighth
// 40 and a quintuplet quarter 480 / 5 = 96.
constexpr int kUnit = 120;

// The length code and the ticks are set independently and nothing here checks that they agree. A
// dot must already be counted in the ticks: a dotted half is code 2 with 360, not 240.
ScoreItem Note(int length_code, int64_t ticks, char letter = 'C', bool dotted = false) {
  ScoreItem item;
  item.length_code = length_code;
  item.dotted = dotted;
  item.letter = letter;
  item.ticks = ticks;
  return item;
}

ScoreItem Octave(ScoreItem item, int octave_number) {
  item.octave_number = octave_number;
  return item;
}

// Legato and the tie are separate flags. With ties_to_next the expected text holds the pitch into
// the next item; without it, a run of legato notes is expected under a slur.
ScoreItem Legato(int length_code, int64_t ticks, char letter, bool ties_to_next = false) {
  ScoreItem item = Note(length_code, ticks, letter);
  item.legato = true;
  item.ties_to_next = ties_to_next;
  return item;
}

// The rest keeps the letter A. The case where a rest holds a tied note of pitch A depends on it,
// as the held note's letter and the rest's then agree.
ScoreItem Rest(int length_code, int64_t ticks, bool dotted = false) {
  ScoreItem item = Note(length_code, ticks, 'A', dotted);
  item.kind = ItemKind::kRest;
  return item;
}

// "~" ties, "(" ")" a slur, "[" "]" a triplet bracket, "R" a whole-measure
// rest; then the letter (r for a rest), the value's denominator, "." a dot
// and "t" a triplet ("t5" five in the time of four), "/16" a bracket of
// 16th triplets around longer values. Measures are separated by " | ".
std::string Render(const PartLayout& layout) {
  // Octave and accidentals are not printed, so these strings cannot show a wrong octave. Opening
  // marks come before the letter and closing marks after it in reverse order, which makes brackets
  // nest, as in "~[C8t r4t]".
  std::string text;
  for (const Measure& measure : layout.measures) {
    // Each element brings its own leading space, so the bar needs a space only before it. The
    // first measure gets no bar because the text is still empty.
    if (!text.empty()) text += " |";
    for (const Element& e : measure) {
      text += ' ';
      if (e.tie_stop) text += '~';
      if (e.slur_start) text += '(';
      if (e.tuplet_start) text += '[';
      if (e.whole_measure_rest) {
        text += 'R';
      } else {
        text += e.rest ? 'r' : e.pitch.step;
        text += std::to_string(e.value.denominator);
        if (e.value.dotted) text += '.';
        if (e.value.tuplet == 3) text += 't';
        if (e.value.tuplet > 3) text += "t" + std::to_string(e.value.tuplet);
        if (e.tuplet_base != 0) text += "/" + std::to_string(e.tuplet_base);
      }
      if (e.tuplet_stop) text += ']';
      if (e.slur_stop) text += ')';
      if (e.tie_start) text += '~';
    }
  }
  // Drops the leading space of the first element. The test for empty is needed because substr(1)
  // throws on an empty string, which is what a part with no notes gives.
  return text.empty() ? text : text.substr(1);
}

// divisions and piece_unit are equal here, which corresponds to a scale of 1 in WriteMusicXml.
// Three beats give measures of 360 ticks.
LayoutFrame Frame(int beats = 4, Key key = {}) {
  LayoutFrame frame;
  frame.divisions = kUnit;
  frame.piece_unit = kUnit;
  frame.measure_ticks = int64_t{beats} * kUnit;
  frame.key = key;
  return frame;
}

// The null reporter drops warnings, so tests that check them call LayOutPart themselves.
PartLayout LayOut(std::vector<ScoreItem> items, int beats = 4, int note_unit = 0) {
  Part part;
  part.note_unit = note_unit;
  part.items = std::move(items);
  return LayOutPart(part, Frame(beats), nullptr);
}

TEST(MeasureLayoutTest, SplitsAtBarLinesAndFillsTheLastMeasure) {
  struct Case {
    const char* name;
    std::vector<ScoreItem> items;
    int beats;
    std::string measures;
  };
  // In "dotted half on beat 3" the D starts at 240 and lasts 360, ending 120 past the bar line at
  // 480: it becomes a half tied to a quarter, and 360 ticks of rest fill the second measure. In "a
  // lone triplet" the notes end at 80 + 60 = 140; rests of 90 and 10 ticks reach the half bar at
  // 240, and a half rest does the remainder.
  const Case cases[] = {
      {"fits", {Note(2, 240), Note(4, 120, 'D'), Note(4, 120, 'E')}, 4, "C2 D4 E4"},
      {"filled", {Note(4, 120)}, 4, "C4 r2."},
      {"dotted half on beat 3", {Note(2, 240), Note(2, 360, 'D', true)}, 4, "C2 D2~ | ~D4 r2."},
      {"whole on beat 2", {Rest(4, 120), Note(1, 480)}, 4, "r4 C2.~ | ~C4 r2."},
      {"no single value before the bar line",
       {Rest(8, 60), Note(1, 480)},
       4,
       "r8 C8~ ~C2.~ | ~C8 r8 r2."},
      {"rest across the bar line", {Note(2, 360, 'C', true), Rest(2, 240)}, 4, "C2. r4 | r4 r2."},
      {"rest filling measures", {Rest(1, 480), Rest(1, 720, true)}, 4, "R | R | r2 r2"},
      {"whole in 3/4", {Note(1, 480)}, 3, "C2.~ | ~C4 r2"},
      {"dotted half fills 3/4", {Rest(2, 360, true), Note(2, 360, 'D', true)}, 3, "R | D2."},
      {"dotted quarter after the bar line",
       {Rest(2, 360, true), Rest(8, 60), Note(2, 240, 'D')},
       4,
       "r2. r8 D8~ | ~D4. r8 r2"},
      {"triplets",
       {Note(12, 40), Note(12, 40, 'D'), Note(12, 40, 'E'), Note(4, 120)},
       2,
       "[C8t D8t E8t] C4"},
      {"a lone triplet", {Note(6, 80), Note(8, 60)}, 4, "C4t C8 r8. r32t r2"},
      {"triplet half across the bar line",
       {Note(2, 240), Note(4, 120), Note(3, 160)},
       4,
       "C2 C4 C4~ | ~[C8t r4t] r2."},
      {"quintuplets", std::vector<ScoreItem>(5, Note(5, 96)), 4, "[C4t5 C4t5 C4t5 C4t5 C4t5]"},
      {"quintuplet eighths off the beat",
       {Note(8, 60), Note(10, 48), Note(10, 48), Note(10, 48), Note(10, 48), Note(10, 48),
        Note(8, 60), Note(4, 120)},
       4,
       "C8 [C8t5 C8t5 C8t5 C8t5 C8t5] C8 C4"},
      {"a quintuplet across the bar line keeps its kind",
       {Note(2, 360, 'C', true), Note(5, 96), Note(5, 96, 'D')},
       4,
       "C2. [C4t5/16 D16t5/16]~ | ~[D8t5/16~ ~D16t5/16 r8t5/16] r2."},
      {"triplet eighths across the bar line make whole 16th triplets",
       {Note(2, 360, 'C', true), Note(8, 60), Note(12, 40, 'D'), Note(12, 40, 'E'),
        Note(12, 40, 'F')},
       4,
       "C2. C8 [D8t/16 E16t/16]~ | ~[E16t F8t] r8 r2."},
      {"no notes", {}, 4, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PartLayout layout = LayOut(c.items, c.beats);
    EXPECT_EQ(Render(layout), c.measures);
    Part part;
    part.items = c.items;
    // WriteMusicXml pads parts to a length taken from MeasureCount before laying them out, so the
    // count has to agree with the real layout, down to zero measures for no notes.
    EXPECT_EQ(MeasureCount(part, Frame(c.beats), nullptr), layout.measures.size());
    for (const Measure& measure : layout.measures) {
      int64_t ticks = 0;
      for (const Element& element : measure) ticks += element.ticks;
      // The ticks of each measure must add up exactly, rests and tuplets included, whatever values
      // the notes are written with.
      EXPECT_EQ(ticks, c.beats * kUnit);
    }
  }
}

TEST(MeasureLayoutTest, TiesToTheSamePitchAndSlursOverMovingLegato) {
  struct Case {
    const char* name;
    std::vector<ScoreItem> items;
    std::string measures;
  };
  // A slur covers legato notes only: C, D and E are under it, while the plain F that follows is
  // not. A single legato note, like the E after the rest, gets no slur at all.
  const Case cases[] = {
      {"tie", {Legato(4, 120, 'C', true), Note(4, 120)}, "C4~ ~C4 r2"},
      {"tie across the bar line",
       {Note(2, 360, 'C', true), Legato(4, 120, 'D', true), Legato(4, 120, 'D')},
       "C2. D4~ | ~D4 r2."},
      {"a tie to another octave holds the pitch",
       {Legato(4, 120, 'C', true), Octave(Note(4, 120), 6)},
       "C4~ ~C4 r2"},
      {"a rest holds an M note of pitch A",
       {Legato(4, 120, 'A', true), Rest(4, 120)},
       "A4~ ~A4 r2"},
      {"slur",
       {Legato(4, 120, 'C'), Legato(4, 120, 'D'), Legato(4, 120, 'E'), Note(4, 120, 'F')},
       "(C4 D4 E4) F4"},
      {"slur over a tie",
       {Legato(4, 120, 'C', true), Legato(4, 120, 'C'), Legato(4, 120, 'D'), Rest(4, 120)},
       "(C4~ ~C4 D4) r4"},
      {"a rest ends the slur",
       {Legato(4, 120, 'C'), Legato(4, 120, 'D'), Rest(4, 120), Legato(4, 120, 'E')},
       "(C4 D4) r4 E4"},
      {"slur across the bar line",
       {Note(2, 240), Note(4, 120), Legato(2, 240, 'D'), Legato(4, 120, 'E')},
       "C2 C4 (D4~ | ~D4 E4) r2"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Render(LayOut(c.items)), c.measures);
  }
}

TEST(MeasureLayoutTest, WarnsAtTheScoreLineAndKeepsTheTicks) {
  struct Case {
    const char* name;
    ScoreItem item;
    int note_unit;
    std::string measures;
    std::string warning;
  };
  // Code 41 has 12 ticks, while the dotted 64th written for it is nominally 7.5 x 1.5 = 11.25.
  // With an own note unit of 60, code 4 lasts 60 ticks, which is an eighth in the piece's quarter
  // of 120.
  const Case cases[] = {
      {"length code 41", Note(41, 12), 0, "C64. r8. r32 r2.", "length code 41 has no note value"},
      {"own note unit", Note(4, 60), 60, "C8 r8 r2.", ""},
      {"own note unit, no value", Note(5, 48), 60, "C16. r8 r2.",
       "length code 5 has no note value"},
      {"no letter", Note(4, 120, 'X'), 0, "r4 r2.", "pitch X names no note; written as a rest"},
      {"three sharps",
       [] {
         // E raised by three semitones sounds as G, so the expected step is G without an
         // accidental.
         ScoreItem item = Note(4, 120, 'E');
         item.accidentals = "###";
         return item;
       }(),
       0, "G4 r2.", "pitch E### has more than two accidentals one way; written as G4"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScoreItem item = c.item;
    item.line_number = 12;
    Part part;
    part.note_unit = c.note_unit;
    part.items = {item};
    part.score_file = "tune.mus";
    std::vector<Warning> warnings;
    PartLayout layout = LayOutPart(part, Frame(), [&](const Warning& w) { warnings.push_back(w); });
    EXPECT_EQ(Render(layout), c.measures);
    // The written value may be approximate, but the element must keep the item's ticks, or the
    // later notes would shift.
    EXPECT_EQ(layout.measures[0][0].ticks, item.ticks);
    if (c.warning.empty()) {
      EXPECT_TRUE(warnings.empty());
    } else {
      // ASSERT rather than EXPECT, because the next line reads warnings[0] and must not run on an
      // empty vector.
      ASSERT_EQ(warnings.size(), 1u);
      EXPECT_EQ(WarningText(warnings[0]), "mus: tune.mus:12: notation: " + c.warning);
    }
  }
}

// Per element its beams from the eighth level on: b begin, c continue, e end,
// f forward hook, k backward hook; "-" for none.
std::string RenderBeams(const PartLayout& layout) {
  std::string text;
  // Only the first measure is rendered, so each case has to fit in one bar of 480 ticks.
  for (const Element& e : layout.measures.at(0)) {
    std::string beams;
    for (Beam beam : e.beams) {
      // The enumerator's number indexes the string, so the letters must stay in the order of
      // Beam's values; reordering the enum changes the output.
      if (beam != Beam::kNone) beams += "-bcefk"[static_cast<int>(beam)];
    }
    text += (text.empty() ? "" : " ") + (beams.empty() ? "-" : beams);
  }
  return text;
}

TEST(MeasureLayoutTest, BeamsByTheBeat) {
  struct Case {
    const char* name;
    std::vector<ScoreItem> items;
    std::string beams;
  };
  // In "dotted eighth and 16th" the 16th ends the eighth beam and has no neighbour on the second
  // level, so it reads "ek", an end plus a backward hook. The next beat starts both levels (bb),
  // ends the 16ths on its second note (ce) and the eighths on its third (e). Four eighths share a
  // beam within a half bar, but none crosses the middle at 240.
  const Case cases[] = {
      {"eighths by the half bar",
       {Note(8, 60), Note(8, 60), Note(8, 60), Note(8, 60), Note(8, 60), Note(8, 60), Note(4, 120)},
       "b c c e b e -"},
      {"no half bar across the middle of the bar",
       {Note(4, 120), Note(8, 60), Note(8, 60), Note(8, 60), Note(8, 60), Note(4, 120)},
       "- b e b e -"},
      {"dotted eighth and 16th",
       {Note(8, 90, 'C', true), Note(16, 30), Note(16, 30), Note(16, 30), Note(8, 60),
        Note(2, 240)},
       "b ek bb ce e -"},
      {"16th before a dotted eighth",
       {Note(16, 30), Note(8, 90, 'C', true), Note(4, 120), Note(2, 240)},
       "bf e - -"},
      {"triplets",
       {Note(12, 40), Note(12, 40), Note(12, 40), Note(4, 120), Note(2, 240)},
       "b c e - -"},
      {"a rest breaks the beam",
       {Note(8, 60), Rest(8, 60), Note(8, 60), Note(8, 60), Note(2, 240)},
       "- - b e -"},
      {"no beam across the beat",
       {Note(4, 120), Rest(8, 60), Note(4, 120), Note(8, 60), Note(4, 120)},
       "- - - - -"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(RenderBeams(LayOut(c.items)), c.beams);
  }
}

TEST(MeasureLayoutTest, NotesOfNoLengthAreLeftOutWithAWarning) {
  Part part;
  // A zero note, a zero rest and a note of negative length come before the D. None may move it, so
  // it still starts the measure.
  part.items = {Note(64, 0), Rest(64, 0), Note(-4, -480), Note(4, 120, 'D')};
  part.score_file = "tune.mus";
  part.items[0].line_number = 3;
  std::vector<std::string> warnings;
  PartLayout layout =
      LayOutPart(part, Frame(), [&](const Warning& w) { warnings.push_back(WarningText(w)); });
  EXPECT_EQ(Render(layout), "D4 r2.");
  // Exactly one warning is expected, at the line given to items[0]; the zero rest and the negative
  // note add none.
  EXPECT_EQ(warnings, std::vector<std::string>{
                          "mus: tune.mus:3: notation: a note of no length in the MIDI file is "
                          "not written"});
}

TEST(MeasureLayoutTest, PaddingAddsMeasureRests) {
  PartLayout layout = LayOut({});
  // The 2 is the total number of measures to reach. From an empty layout that adds two rests, each
  // as long as the measure passed in.
  PadWithMeasureRests(layout, 2, int64_t{4} * kUnit);
  EXPECT_EQ(Render(layout), "R | R");
  EXPECT_EQ(layout.measures[1][0].ticks, 480);
}

}  // namespace
}  // namespace mus::notation
