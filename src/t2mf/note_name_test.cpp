/*
 * Runs tables of texts through ParseNote(), one test for each result it can return. The number is
 * preset before each call, so the first two tests also show whether it was stored or left alone.
 */
#include "t2mf/note_name.h"

#include <gtest/gtest.h>

#include <string>

namespace t2mf {
namespace {

// "B#9" is 12 * 9 + 11 + 1 = 120. In "C#-5" the signs cancel out, leaving 60.
TEST(NoteNameTest, ReadsNamesAndNumbers) {
  const struct {
    const char* text;
    int number;
  } cases[] = {
      {"C5", 60},  {"C#5", 61},  {"D-5", 61},  {"A5", 69},  {"c5", 60},   {"a5", 69},   {"C+5", 61},
      {"Db5", 61}, {"db5", 61},  {"Cb5", 59},  {"B4", 59},  {"E5", 64},   {"F5", 65},   {"G5", 67},
      {"C-1", 11}, {"B#9", 120}, {"G10", 127}, {"C0", 0},   {"C##5", 62}, {"C#-5", 60}, {"E#5", 65},
      {"C05", 60}, {"0", 0},     {"127", 127}, {"060", 60},
  };
  for (const auto& c : cases) {
    uint8_t number = 255;
    EXPECT_EQ(ParseNote(c.text, number), NoteParse::kOk) << c.text;
    EXPECT_EQ(number, c.number) << c.text;
  }
}

TEST(NoteNameTest, RejectsWhatIsNotANote) {
  for (const char* text : {"X5", "H5", "h5", "", "C", "C#", "#5", "5C", "C5x", "C 5", "-", "-x",
                           "+5", "C5.0", "1E2", "Cx5", "c-", "B#"}) {
    uint8_t number = 7;
    EXPECT_EQ(ParseNote(text, number), NoteParse::kNotANote) << '"' << text << '"';
    EXPECT_EQ(number, 7) << text;
  }
}

// "G#10" is 120 + 7 + 1 = 128, one too many, and "Cb0" is -1. "-0" fails by its minus sign alone,
// whatever its value.
TEST(NoteNameTest, RejectsNotesOutside0To127) {
  for (const char* text : {"128", "99999999999", "G#10", "C11", "Cb0", "C-0", "A-----------0",
                           "C99999999999", "-1", "-0", "-99999999999"}) {
    uint8_t number = 7;
    EXPECT_EQ(ParseNote(text, number), NoteParse::kOutOfRange) << text;
  }
}

}  // namespace
}  // namespace t2mf
