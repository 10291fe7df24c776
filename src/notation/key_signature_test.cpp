#include "notation/key_signature.h"

#include <gtest/gtest.h>

namespace mus::notation {
namespace {

TEST(KeySignatureTest, ReadsKeysByNameAndByFifths) {
  struct Case {
    const char* text;
    std::optional<Key> key;
  };
  const Case cases[] = {
      {"C", Key{0, false}},   {"G", Key{1, false}}, {"Bb", Key{-2, false}}, {"F#", Key{6, false}},
      {"Cb", Key{-7, false}}, {"e", Key{1, true}},  {"c#", Key{4, true}},   {"eb", Key{-6, true}},
      {"a", Key{0, true}},    {"0", Key{0, false}}, {"-3", Key{-3, false}}, {"+2", Key{2, false}},
      {"7", Key{7, false}},   {"8", std::nullopt},  {"H", std::nullopt},    {"Gx", std::nullopt},
      {"", std::nullopt},     {"Fb", std::nullopt}, {"1.5", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(ParseKey(c.text), c.key) << c.text;
}

PitchClassTime TimeOf(std::initializer_list<std::pair<int, int64_t>> notes) {
  PitchClassTime time{};
  for (auto [pitch_class, ticks] : notes) time[static_cast<size_t>(pitch_class)] += ticks;
  return time;
}

TEST(KeySignatureTest, InfersTheKeyWhoseScaleCoversMostNoteTime) {
  // G A B C D E F#: only G major (and E minor) cover all of it.
  EXPECT_EQ(InferKey(TimeOf({{7, 4}, {9, 1}, {11, 1}, {0, 1}, {2, 2}, {4, 1}, {6, 1}})).fifths, 1);
  // Bb and Eb with the rest of F major's scale.
  EXPECT_EQ(InferKey(TimeOf({{5, 2}, {10, 1}, {3, 1}, {7, 1}, {9, 1}})).fifths, -2);
  // A short F# among C major: C major covers more time than G major.
  EXPECT_EQ(InferKey(TimeOf({{0, 4}, {5, 3}, {6, 1}, {4, 2}})).fifths, 0);
  // Nothing played, or a tie between keys: the fewest accidentals, sharps first.
  EXPECT_EQ(InferKey(PitchClassTime{}).fifths, 0);
  EXPECT_EQ(InferKey(TimeOf({{7, 1}})).fifths, 0);
  EXPECT_EQ(InferKey(TimeOf({{6, 1}})).fifths, 1);
}

TEST(KeySignatureTest, AlterationsOfTheSignature) {
  EXPECT_EQ(KeyAlter(Key{2, false}, 'F'), 1);
  EXPECT_EQ(KeyAlter(Key{2, false}, 'C'), 1);
  EXPECT_EQ(KeyAlter(Key{2, false}, 'G'), 0);
  EXPECT_EQ(KeyAlter(Key{-1, false}, 'B'), -1);
  EXPECT_EQ(KeyAlter(Key{-1, false}, 'E'), 0);
  EXPECT_EQ(KeyAlter(Key{-7, false}, 'F'), -1);
  EXPECT_EQ(KeyAlter(Key{7, false}, 'B'), 1);
}

TEST(KeySignatureTest, SpellsScaleNotesOnTheKeysLetters) {
  struct Case {
    SpelledPitch written;
    Key key;
    SpelledPitch spelled;
  };
  const Case cases[] = {
      {{'A', 1, 4}, Key{-1, false}, {'B', -1, 4}},  // A# in F major is Bb
      {{'G', -1, 4}, Key{1, false}, {'F', 1, 4}},   // Gb in G major is F#
      {{'C', -1, 5}, Key{0, false}, {'B', 0, 4}},   // Cb5 is B4: the octave follows
      {{'B', 1, 4}, Key{0, false}, {'C', 0, 5}},
      {{'G', 1, 4}, Key{0, false}, {'G', 1, 4}},  // not in the scale: as written
      {{'A', -1, 4}, Key{0, false}, {'A', -1, 4}},
      {{'F', 1, 4}, Key{1, false}, {'F', 1, 4}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(SpellInKey(c.written, c.key), c.spelled) << PitchName(c.written);
  }
}

}  // namespace
}  // namespace mus::notation
