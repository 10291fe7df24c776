#include "notation/note_value.h"

#include <gtest/gtest.h>

namespace mus::notation {
namespace {

TEST(NoteValueTest, LengthCodesGiveTheirValues) {
  struct Case {
    int length_code;
    bool dotted;
    std::optional<NoteValue> value;
    std::string_view type;
  };
  const Case cases[] = {
      {1, false, NoteValue{1, false, 1}, "whole"},
      {2, true, NoteValue{2, true, 1}, "half"},
      {4, false, NoteValue{4, false, 1}, "quarter"},
      {8, true, NoteValue{8, true, 1}, "eighth"},
      {16, false, NoteValue{16, false, 1}, "16th"},
      {32, false, NoteValue{32, false, 1}, "32nd"},
      {64, true, NoteValue{64, true, 1}, "64th"},
      // Triplets of the next longer value.
      {3, false, NoteValue{2, false, 3}, "half"},
      {6, true, NoteValue{4, true, 3}, "quarter"},
      {12, false, NoteValue{8, false, 3}, "eighth"},
      {24, false, NoteValue{16, false, 3}, "16th"},
      {48, false, NoteValue{32, false, 3}, "32nd"},
      // Other tuplets of the power of two below the code.
      {5, false, NoteValue{4, false, 5}, "quarter"},
      {7, true, NoteValue{4, true, 7}, "quarter"},
      {10, false, NoteValue{8, false, 5}, "eighth"},
      {20, false, NoteValue{16, false, 5}, "16th"},
      {9, false, NoteValue{8, false, 9}, "eighth"},
      {96, false, NoteValue{64, false, 3}, "64th"},
      // No value: more than 15 in a tuplet, or shorter than a 64th.
      {41, false, std::nullopt, ""},
      {100, false, std::nullopt, ""},
      {128, false, std::nullopt, ""},
      {0, false, std::nullopt, ""},
      {-4, false, std::nullopt, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.length_code);
    std::optional<NoteValue> value = NoteValueOfLengthCode(c.length_code, c.dotted);
    EXPECT_EQ(value, c.value);
    if (value) {
      EXPECT_EQ(TypeName(*value), c.type);
    }
  }
}

TEST(NoteValueTest, TicksOfValuesAtTheNoteUnit) {
  // Quarter of 120 ticks; a 64th is 7.5 ticks, so it has no exact length.
  EXPECT_EQ(ExactTicks({1, false, 1}, 120), 480);
  EXPECT_EQ(ExactTicks({4, true, 1}, 120), 180);
  EXPECT_EQ(ExactTicks({8, false, 3}, 120), 40);
  EXPECT_EQ(ExactTicks({2, true, 3}, 120), 240);
  EXPECT_EQ(ExactTicks({64, false, 1}, 120), std::nullopt);
  EXPECT_EQ(ExactTicks({4, false, 3}, 100), std::nullopt);
}

TEST(NoteValueTest, DurationsFindTheirValue) {
  struct Case {
    int64_t ticks;
    int divisions;
    std::optional<NoteValue> exact;
    NoteValue nearest;
  };
  const Case cases[] = {
      {480, 120, NoteValue{1, false, 1}, {1, false, 1}},
      {90, 120, NoteValue{8, true, 1}, {8, true, 1}},
      {80, 120, NoteValue{4, false, 3}, {8, true, 1}},  // triplet quarter; 90 is nearest
      {96, 120, std::nullopt, {8, true, 1}},            // length code 5
      {68, 120, std::nullopt, {8, false, 1}},           // length code 7
      {2000, 120, std::nullopt, {1, true, 1}},          // longer than any value
      {1, 120, std::nullopt, {64, false, 1}},
      {60, 60, NoteValue{4, false, 1}, {4, false, 1}},  // another note unit
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.ticks);
    EXPECT_EQ(ExactNoteValue(c.ticks, c.divisions), c.exact);
    EXPECT_EQ(NearestNoteValue(c.ticks, c.divisions), c.nearest);
  }
}

TEST(NoteValueTest, TupletsLastTheirShareOfTheNormalNotes) {
  // Five quintuplet quarters in the time of four quarters, seven septuplet
  // eighths in the time of four eighths, nine in the time of eight.
  EXPECT_EQ(ExactTicks({4, false, 5}, 120), 96);
  EXPECT_EQ(ExactTicks({8, false, 7}, 420), 120);
  EXPECT_EQ(ExactTicks({16, false, 9}, 360), 80);
  EXPECT_EQ(ExactTicks({4, false, 7}, 120), std::nullopt);
  EXPECT_EQ(NormalNotes({4, false, 1}), 1);
  EXPECT_EQ(NormalNotes({4, false, 3}), 2);
  EXPECT_EQ(NormalNotes({4, false, 7}), 4);
  EXPECT_EQ(NormalNotes({4, false, 15}), 8);
}

}  // namespace
}  // namespace mus::notation
