#include "score/note_line.h"

#include <gtest/gtest.h>

#include "runtime/failure_of.h"

namespace mus {
namespace {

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

TEST(ParseNoteLineTest, TwoDigitLengthCodesArePlainAndOthersNot) {
  struct Case {
    std::string line;
    int plain_length_code;
  } cases[] = {{"L08O4C", 8}, {"L99O4C", 99}, {"L01O4C", 1},      {"MLL16O4DMN", 16},
               {"P04", 4},    {"L00O4C", -1}, {"L8O4C", -1},      {"L 8O4C", -1},
               {"P4", -1},    {"LxxOxC", -1}, {"MLL1.5O4DMN", -1}};
  for (const Case& c : cases) {
    NoteFields fields;
    fields.plain_length_code = 50;
    ParseNoteLine(c.line, 64, fields);
    EXPECT_EQ(fields.plain_length_code, c.plain_length_code) << c.line;
  }
}

TEST(ParseNoteLineTest, OtherKindsKeepTheLastFieldsAndTheWholeLine) {
  NoteFields fields;
  ParseNoteLine("L08O3C", 90, fields);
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

TEST(ParseNoteLineTest, LinesTooShortForTheirColumns) {
  for (std::string line : {"MLL08O4M", "MLL08O4", "M", "L08O", "L", "MLL08O4M$"}) {
    NoteFields fields;
    EXPECT_EQ(FailureOf([&] { ParseNoteLine(line, 100, fields); }), "Illegal function call")
        << line;
  }
}

}  // namespace
}  // namespace mus
