#include "cli/piece_title.h"

#include <gtest/gtest.h>

#include "support/file_contents.h"
#include "support/scratch_directory.h"

namespace mus {
namespace {

TEST(PieceTitleTest, TheFirstPreludeLineWithText) {
  const struct {
    std::string score;
    std::string title;
  } cases[] = {
      {"1       120\r\n-  MORNING: a tune \r\nb  bass\r\nL04O4C\r\n", "MORNING: a tune"},
      {"1       120\n\n+\n#  Evening\nL04O4C\n", "Evening"},  // LF lines; empty ones pass
      {"1       120\rx- Night\rL04O4C\r", "Night"},           // the byte after a CR is skipped
      {"1       120\r\nL04O4C\r\n-  not prelude\r\n", ""},    // after the first note line
      {"1       120\r\n\x1a-  after the end\r\n", ""},
      {"1       120\r\nBass line\r\n", ""},  // upper-case B starts the notes
      {"", ""},
  };
  test_support::ScratchDirectory scratch;
  for (const auto& c : cases) {
    test_support::WriteFile(scratch.Path("score.mus"), c.score);
    EXPECT_EQ(PieceTitle(scratch.Path("score.mus")), c.title) << c.score;
  }
  EXPECT_EQ(PieceTitle(scratch.Path("missing.mus")), "");
}

}  // namespace
}  // namespace mus
