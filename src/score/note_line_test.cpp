/*
 * Checks the note line parse against tables of expected fields, and the quick parse of usual lines
 * against the general one. The test of other line kinds shares one set of fields, because what
 * such lines leave alone is the point there. The last test starts both parses from equal fields
 * and compares failure text, pitch text and fields.
 */
#include "score/note_line.h"

#include <gtest/gtest.h>

#include "runtime/failure_of.h"

namespace mus {
namespace {

// "L8O4C" shows that the columns are fixed: "8O" reads as 8, the octave column holds "C" and gives
// 0, and nothing is left for the pitch text.
TEST(ParseNoteLineTest, FieldsByLineKind) {
  struct Case {
    std::string line;
    float length_code;
    float octave_digit;
    std::string pitch_text;
    float dot_factor;
    float velocity;
    NoteKind note_kind;
  } cases[] = {
      {"L08O4C", 8, 4, "C", 1, 64, NoteKind::kNote},
      {"L08O4C#.", 8, 4, "C#", 1.5f, 64, NoteKind::kNote},
      {"L08O4C..", 8, 4, "C.", 1.5f, 64, NoteKind::kNote},
      {"L8O4C", 8, 0, "", 1, 64, NoteKind::kNote},
      {"MLL08O4E.MN", 8, 4, "E", 1.5f, 64, NoteKind::kLegato},
      {"MLL08O4DMN", 8, 4, "D", 1, 64, NoteKind::kLegato},
      {"P04", 4, 4, "A", 1, 0, NoteKind::kRest},
      {"P04.", 4, 4, "A", 1, 0, NoteKind::kRest},
      {"P4", 0, 4, "A", 1, 0, NoteKind::kRest},
      {"P", 0, 4, "A", 1, 0, NoteKind::kRest},
      {"L08O4C$", 8, 4, "C", 1, 64, NoteKind::kNote},
      {"L04O4END", 4, 4, "END", 1, 64, NoteKind::kNote},
      {"L16O9B-", 16, 9, "B-", 1, 64, NoteKind::kNote},
      {"LxxOxC", 0, 0, "C", 1, 64, NoteKind::kNote},
      {"L08O4", 8, 4, "", 1, 64, NoteKind::kNote},        // 5 characters: empty pitch text
      {"MLL08O4MN", 8, 4, "", 1, 64, NoteKind::kLegato},  // 9 characters: empty pitch text
  };
  for (const Case& c : cases) {
    // Fresh for each line: a point sets the dot factor to 1.5 and the parse does not set it back
    // to 1, so shared fields would carry it on.
    NoteFields fields;
    std::string_view pitch_text = ParseNoteLine(c.line, 64, fields);
    EXPECT_EQ(fields.line_kind, c.note_kind) << c.line;
    EXPECT_EQ(fields.length_code, c.length_code) << c.line;
    EXPECT_EQ(fields.octave_digit, c.octave_digit) << c.line;
    EXPECT_EQ(pitch_text, c.pitch_text) << c.line;
    EXPECT_EQ(fields.dot_factor, c.dot_factor) << c.line;
    EXPECT_EQ(fields.note_velocity, c.velocity) << c.line;
    EXPECT_EQ(fields.note_kind, c.note_kind) << c.line;
    // The plain values, where there are any, are the float values.
    if (fields.plain_length_code != NoteFields::kNotPlain) {
      EXPECT_EQ(fields.plain_length_code, fields.length_code) << c.line;
    }
    EXPECT_EQ(fields.plain_octave_digit, fields.octave_digit) << c.line;
  }
}

// "00" is two digits yet not plain, as plain codes run from 1 to 99; "1." in the last case reads
// as a number but is not two digits.
TEST(ParseNoteLineTest, TwoDigitLengthCodesArePlainAndOthersNot) {
  struct Case {
    std::string line;
    int plain_length_code;
  } cases[] = {{"L08O4C", 8}, {"L99O4C", 99}, {"L01O4C", 1},      {"MLL16O4DMN", 16},
               {"P04", 4},    {"L00O4C", -1}, {"L8O4C", -1},      {"L 8O4C", -1},
               {"P4", -1},    {"LxxOxC", -1}, {"MLL1.5O4DMN", -1}};
  for (const Case& c : cases) {
    NoteFields fields;
    // No case expects 50, so a parse that leaves the field alone fails here.
    fields.plain_length_code = 50;
    ParseNoteLine(c.line, 64, fields);
    EXPECT_EQ(fields.plain_length_code, c.plain_length_code) << c.line;
  }
}

TEST(ParseNoteLineTest, OtherKindsKeepTheLastFieldsAndTheWholeLine) {
  NoteFields fields;
  ParseNoteLine("L08O3C", 90, fields);
  // "X." keeps its point and leaves the dot factor at 1, since the dot rule is applied to L and M
  // lines only.
  for (std::string_view other : {"", " ", "l04o4c", "END$", "B", "X."}) {
    std::string_view pitch = ParseNoteLine(other, 10, fields);
    std::string_view expected = other == "END$" ? "END" : other;
    EXPECT_EQ(pitch, expected) << '"' << other << '"';
    EXPECT_EQ(fields.length_code, 8);
    EXPECT_EQ(fields.plain_length_code, 8);
    EXPECT_EQ(fields.octave_digit, 3);
    EXPECT_EQ(fields.plain_octave_digit, 3);
    EXPECT_EQ(fields.note_velocity, 90);
    EXPECT_EQ(fields.note_kind, NoteKind::kNote);
    EXPECT_EQ(fields.line_kind, NoteKind::kOther);
    EXPECT_EQ(fields.dot_factor, 1);
  }
}

// "MLL08O4M" has 8 characters: 8 - 7 leaves 1, and dropping the last two then asks for -1
// characters, which fails. "L08O" already asks for 4 - 5. A "$" at the end does not count towards
// the length.
TEST(ParseNoteLineTest, LinesTooShortForTheirColumns) {
  for (std::string line : {"MLL08O4M", "MLL08O4", "M", "L08O", "L", "MLL08O4M$"}) {
    NoteFields fields;
    EXPECT_EQ(FailureOf([&] { ParseNoteLine(line, 100, fields); }), "Illegal function call")
        << line;
  }
}

// Every field the parse leaves, for comparing two parses.
bool operator==(const NoteFields& a, const NoteFields& b) {
  // A field added to NoteFields must be compared here too, or the two parses could differ in it
  // unnoticed.
  return a.line_kind == b.line_kind && a.length_code == b.length_code &&
         a.octave_digit == b.octave_digit && a.note_velocity == b.note_velocity &&
         a.note_kind == b.note_kind && a.dot_factor == b.dot_factor &&
         a.plain_length_code == b.plain_length_code && a.plain_octave_digit == b.plain_octave_digit;
}

TEST(ParseNoteLineTest, UsualLinesGiveWhatTheGeneralParseGives) {
  // Each column of the usual shapes a digit or not, every size around the
  // shortest, dots, "$" and "$$", and lines of other kinds, from fields that
  // other lines left.
  const std::string lines[] = {
      "L04O4C",     "L04O4",      "L04O",        "L04",          "L",          "L00O4C",
      "L99O9B-.",   "L04O4C.",    "L04O4C..",    "L04O4C$",      "L04O4C$$",   "L04O4$",
      "L04O4.",     "Lx4O4C",     "L0xO4C",      "L04OxC",       "L 4O4C",     "L04 4C",
      "L04O4END",   "L04O4C#  ",  "MLL04O5EMN",  "MLL04O5E.MN",  "MLL04O5MN",  "MLL04O5M",
      "MLL04O5",    "MLL00O5EMN", "MLL04O5EMN$", "MLL04O5EMN$$", "MLLx4O5EMN", "MLL0xO5EMN",
      "MLL04OxEMN", "MLL4O5EMN",  "MLL04O5.MN",  "MLL04O5E..MN", "M",          "P04",
      "P04$",       "P4",         "END",         "END$",         "",           "$",
      "l04o4c",     "X04O4C",
  };
  // Length code 16, octave 3 and velocity 90 are values that no line above gives, so a field that
  // one parse sets and the other skips shows up as a difference.
  NoteFields before;
  ParseNoteLine("MLL16O3DMN", 90, before);
  before.dot_factor = 1;
  for (const std::string& line : lines) {
    NoteFields usual = before;
    NoteFields general = before;
    std::string_view usual_pitch;
    std::string_view general_pitch;
    // On a failure the pitch text stays empty, and the fields set before it are still compared.
    const std::string usual_failure =
        FailureOf([&] { usual_pitch = ParseNoteLine(line, 64, usual); });
    const std::string general_failure =
        FailureOf([&] { general_pitch = ParseNoteLineByColumns(line, 64, general); });
    EXPECT_EQ(usual_failure, general_failure) << line;
    EXPECT_EQ(usual_pitch, general_pitch) << line;
    EXPECT_TRUE(usual == general) << line;
  }
}

}  // namespace
}  // namespace mus
