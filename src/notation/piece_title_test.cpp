/*
 * Runs the title search on score texts held in memory, then checks how PieceTitle chooses between
 * the option and the file.
 */
#include "notation/piece_title.h"

#include <gtest/gtest.h>

namespace mus::notation {
namespace {

TEST(PieceTitleTest, TheFirstPreludeLineThatSaysAnything) {
  struct Case {
    const char* text;
    const char* title;
    const char* subtitle;
  };
  // The cases mix CRLF and LF line ends. In the second, the empty line and the bare "-" are both
  // skipped before "Evening song" is found.
  const Case cases[] = {
      {"1       120\r\n-  MORNING: a small tune in G\r\nb  more\r\n\r\nL04O4G\r\n", "MORNING",
       "a small tune in G"},
      {"1       120\r\n\r\n-\r\n#  Evening song  \r\nL04O4G\r\n", "Evening song", ""},
      {"1       120\n+ Ratio 3:2 and 1: 2\n", "Ratio 3:2 and 1", "2"},
      {"1       120\r\n-  : no title before the colon\r\n", ": no title before the colon", ""},
      {"1       120\r\nL04O4G\r\n-  after the prelude\r\n", "", ""},
      {"1       120\r\n\x1A-  after the end\r\n", "", ""},
      {"", "", ""},
  };
  for (const Case& c : cases) {
    const PieceTitleText title = TitleOfScoreText(c.text);
    EXPECT_EQ(title.title, c.title) << c.text;
    EXPECT_EQ(title.subtitle, c.subtitle) << c.text;
  }
}

TEST(PieceTitleTest, TheOptionWins) {
  // The path names no readable score, so the title can come only from the option; with an empty
  // option nothing is left.
  const PieceTitleText title = PieceTitle("Given", "/nonexistent/score.mus");
  EXPECT_EQ(title.title, "Given");
  EXPECT_EQ(title.subtitle, "");
  EXPECT_EQ(PieceTitle("", "/nonexistent/score.mus").title, "");
}

}  // namespace
}  // namespace mus::notation
