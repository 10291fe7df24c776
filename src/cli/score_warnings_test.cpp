#include "cli/score_warnings.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "runtime/number.h"
#include "score/note_line.h"

namespace mus {
namespace {

// The warnings of one track watch as text, one line each.
std::vector<std::string> Told(const TrackWarnings& watch) {
  std::vector<Diagnostic> warnings;
  watch.AppendTo(std::nullopt, warnings);
  std::vector<std::string> told;
  told.reserve(warnings.size());
  for (const Diagnostic& warning : warnings) {
    told.push_back(std::to_string(warning.line) + ":" + std::to_string(warning.column) + "-" +
                   std::to_string(warning.end_column) + " " + warning.code + " " + warning.message +
                   " [" + warning.line_text.value_or("-") + "]");
  }
  return told;
}

struct Watched {
  std::vector<std::string> passed;   // by NoteConverted, which may pass the line at once
  std::vector<std::string> checked;  // by every check
};

// One line as the conversion hands it to the watch, after a note line of
// `previous_octave`.
Watched Watch(std::string_view line, bool tie, float previous_octave, bool length_codes) {
  NoteFields fields;
  const std::string_view pitch_text = ParseNoteLine(line, 100, fields);
  const float octave = Store(fields.octave_digit + 1.0L);
  const ConvertedNote note{7, line, fields, pitch_text, octave, 24, tie};
  const std::vector<bool> explicit_channel;
  TrackWarnings passed(explicit_channel, length_codes, previous_octave);
  TrackWarnings checked(explicit_channel, length_codes, previous_octave);
  passed.NoteConverted(note);
  checked.AddNoteWarnings(note);
  return {Told(passed), Told(checked)};
}

// A line passed at once must be one that no check warns of: every line
// here, plain or faulty in one field, tied or not, after a note of the
// same octave or another, with length codes told or not.
TEST(ScoreWarningsTest, LinesPassedAtOnceAreThoseNoCheckWarnsOf) {
  const std::vector<std::string> lines = {"L04O4C",      "L04O4C$",
                                          "L04O4C.",     "L16O3F#",
                                          "L4O4C",       "L 4O4C",
                                          "L04OxC",      "L04O4",
                                          "L0 O4C",      "L040C",
                                          "L0A4C",       "LA4O4C",
                                          "L00O4C",      "L65O4C",
                                          "L03O4C",      "L99O4C",
                                          "L01O4C.",     "L64O4C.",
                                          "MLL04O5EMN",  "MLL04O5E.MN",
                                          "MLL04O5EMN$", "MLL04O5EMX",
                                          "MLL4 O5EMN",  "MLL04OxEMN",
                                          "MLL0AO5EMN",  "MLL04O5E$MN",
                                          "MLL00O5EMN",  "MLL04O5EMN$$",
                                          "P04",         "P04$",
                                          "P4",          "P",
                                          "PX4",         "P00",
                                          "P4 ",         "X04O4C",
                                          "l04O4C",      "",
                                          "-04",         "MLL04O5EM",
                                          "P$",          "L04O4C$$"};
  for (const std::string& line : lines) {
    for (bool tie : {false, true}) {
      for (float previous_octave : {5.0F, 4.0F}) {
        for (bool length_codes : {false, true}) {
          const Watched watched = Watch(line, tie, previous_octave, length_codes);
          EXPECT_EQ(watched.passed, watched.checked)
              << "\"" << line << "\" tie " << tie << " after octave " << previous_octave
              << (length_codes ? " with" : " without") << " length codes";
        }
      }
    }
  }
  EXPECT_TRUE(Watch("L04O4C", false, 5, true).checked.empty());
  EXPECT_FALSE(Watch("L4O4C", false, 5, true).checked.empty());
  EXPECT_FALSE(Watch("L04O4C", true, 4, true).checked.empty());
}

}  // namespace
}  // namespace mus
