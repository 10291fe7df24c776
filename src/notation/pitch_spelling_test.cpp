/*
 * Checks the spelling of written pitches together with their MIDI numbers, so that a respelled
 * note is shown to keep its sound. Each case goes through SpellPitch, and its result through
 * MidiNoteNumber. Letters that give no pitch and the names used in messages have tests of their
 * own.
 */
#include "notation/pitch_spelling.h"

#include <gtest/gtest.h>

namespace mus::notation {
namespace {

TEST(PitchSpellingTest, LettersAccidentalsAndOctaves) {
  struct Case {
    char letter;
    std::string_view accidentals;
    int octave_number;
    SpelledPitch pitch;
    int midi;  // as the event text's converter counts the same pitch
  };
  // F with four flats sounds 65 - 4 = 61. One letter down, E is 64 and would still need three
  // flats; the next, D, is 62 and needs one, hence D flat. The cases for octave numbers 0 and 10
  // reach both ends of the MIDI range, 0 and 12 * 10 + 7 = 127.
  const Case cases[] = {
      {'C', "", 5, {'C', 0, 4, false}, 60},  // middle C
      {'c', "", 5, {'C', 0, 4, false}, 60},  // either case
      {'A', "", 5, {'A', 0, 4, false}, 69},
      {'G', "", 4, {'G', 0, 3, false}, 55},
      {'F', "#", 5, {'F', 1, 4, false}, 66},
      {'F', "+", 5, {'F', 1, 4, false}, 66},
      {'B', "-", 4, {'B', -1, 3, false}, 58},
      {'E', "b", 5, {'E', -1, 4, false}, 63},
      {'C', "##", 5, {'C', 2, 4, false}, 62},
      {'D', "-b", 5, {'D', -2, 4, false}, 60},
      {'C', "#-", 5, {'C', 0, 4, false}, 60},  // up and down cancel
      {'C', "-", 5, {'C', -1, 4, false}, 59},  // C flat keeps its letter's octave
      {'B', "#", 4, {'B', 1, 3, false}, 60},
      {'C', "", 0, {'C', 0, -1, false}, 0},
      {'G', "", 10, {'G', 0, 9, false}, 127},
      // More than two one way moves to the neighbouring letter.
      {'C', "###", 5, {'D', 1, 4, true}, 63},
      {'E', "###", 5, {'F', 2, 4, true}, 67},
      {'B', "###", 5, {'C', 2, 5, true}, 74},
      {'C', "bbb", 5, {'B', -2, 3, true}, 57},
      {'F', "----", 5, {'D', -1, 4, true}, 61},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(1, c.letter) + std::string(c.accidentals));
    std::optional<SpelledPitch> pitch = SpellPitch(c.letter, c.accidentals, c.octave_number);
    // Stops the test here, because the next lines dereference the optional.
    ASSERT_TRUE(pitch.has_value());
    EXPECT_EQ(*pitch, c.pitch);
    EXPECT_EQ(MidiNoteNumber(*pitch), c.midi);
  }
}

TEST(PitchSpellingTest, NoPitchWithoutALetterAToG) {
  for (char letter : {'H', 'x', '\0', ' ', '#'}) {
    EXPECT_EQ(SpellPitch(letter, "", 5), std::nullopt) << letter;
  }
}

TEST(PitchSpellingTest, NamesForMessages) {
  // The name spells out `alter` mark by mark and does not show that the pitch was respelled.
  EXPECT_EQ(PitchName({'D', 1, 4, true}), "D#4");
  EXPECT_EQ(PitchName({'B', -2, 3, true}), "Bbb3");
}

}  // namespace
}  // namespace mus::notation
