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
      {1, false, NoteValue{1, false, false}, "whole"},
      {2, true, NoteValue{2, true, false}, "half"},
      {4, false, NoteValue{4, false, false}, "quarter"},
      {8, true, NoteValue{8, true, false}, "eighth"},
      {16, false, NoteValue{16, false, false}, "16th"},
      {32, false, NoteValue{32, false, false}, "32nd"},
      {64, true, NoteValue{64, true, false}, "64th"},
      // Triplets of the next longer value.
      {3, false, NoteValue{2, false, true}, "half"},
      {6, true, NoteValue{4, true, true}, "quarter"},
      {12, false, NoteValue{8, false, true}, "eighth"},
      {24, false, NoteValue{16, false, true}, "16th"},
      {48, false, NoteValue{32, false, true}, "32nd"},
      // No value of their own, 96 included: the shortest value is the 64th.
      {5, false, std::nullopt, ""},
      {7, true, std::nullopt, ""},
      {41, false, std::nullopt, ""},
      {96, false, std::nullopt, ""},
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
  EXPECT_EQ(ExactTicks({1, false, false}, 120), 480);
  EXPECT_EQ(ExactTicks({4, true, false}, 120), 180);
  EXPECT_EQ(ExactTicks({8, false, true}, 120), 40);
  EXPECT_EQ(ExactTicks({2, true, true}, 120), 240);
  EXPECT_EQ(ExactTicks({64, false, false}, 120), std::nullopt);
  EXPECT_EQ(ExactTicks({4, false, true}, 100), std::nullopt);
}

TEST(NoteValueTest, DurationsFindTheirValue) {
  struct Case {
    int64_t ticks;
    int divisions;
    std::optional<NoteValue> exact;
    NoteValue nearest;
  };
  const Case cases[] = {
      {480, 120, NoteValue{1, false, false}, {1, false, false}},
      {90, 120, NoteValue{8, true, false}, {8, true, false}},
      {80, 120, NoteValue{4, false, true}, {8, true, false}},  // triplet quarter; 90 is nearest
      {96, 120, std::nullopt, {8, true, false}},               // length code 5
      {68, 120, std::nullopt, {8, false, false}},              // length code 7
      {2000, 120, std::nullopt, {1, true, false}},             // longer than any value
      {1, 120, std::nullopt, {64, false, false}},
      {60, 60, NoteValue{4, false, false}, {4, false, false}},  // another note unit
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.ticks);
    EXPECT_EQ(ExactNoteValue(c.ticks, c.divisions), c.exact);
    EXPECT_EQ(NearestNoteValue(c.ticks, c.divisions), c.nearest);
  }
}

TEST(NoteValueTest, TripletsCountExactlyInWholeFractions) {
  EXPECT_EQ(3 * WholeFraction384({8, false, true}), 2 * WholeFraction384({8, false, false}));
  EXPECT_EQ(3 * WholeFraction384({64, false, true}), 2 * WholeFraction384({64, false, false}));
  EXPECT_EQ(WholeFraction384({64, true, false}), 9);
  EXPECT_EQ(WholeFraction384({1, false, false}), 384);
}

}  // namespace
}  // namespace mus::notation
