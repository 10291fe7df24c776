/*
 * Checks the names made from score file names and the General MIDI names, including the first
 * program numbers outside the range at both ends.
 */
#include "notation/part_names.h"

#include <gtest/gtest.h>

namespace mus::notation {
namespace {

TEST(PartNamesTest, NamesFromScoreFileNames) {
  EXPECT_EQ(PartName("TUNE"), "Tune");
  EXPECT_EQ(PartName("bass_line"), "Bass line");
  // The literal is split because B and E are hex digits and would otherwise be read as part of the
  // escape.
  EXPECT_EQ(PartName("\x81"
                     "BER"),
            "\x81"
            "ber");  // a code page byte stays for the XML text to show
  EXPECT_EQ(PartAbbreviation("Bass"), "Bass");
  EXPECT_EQ(PartAbbreviation("Melody"), "Mel.");
}

TEST(PartNamesTest, GeneralMidiNames) {
  EXPECT_EQ(GeneralMidiName(0), "Acoustic Grand Piano");
  EXPECT_EQ(GeneralMidiName(40), "Violin");
  EXPECT_EQ(GeneralMidiName(73), "Flute");
  EXPECT_EQ(GeneralMidiName(127), "Gunshot");
  EXPECT_EQ(GeneralMidiName(128), "");
  EXPECT_EQ(GeneralMidiName(-1), "");
}

}  // namespace
}  // namespace mus::notation
