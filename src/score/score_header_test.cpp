/*
 * Checks the header values, the shown texts and the skipping of prelude lines by writing each
 * score to a scratch file and reading it through a ScoreReader. ReadHeaderOf returns copies, so
 * the results outlive the file, its reader and the echo.
 */
#include "score/score_header.h"

#include <gtest/gtest.h>

#include "runtime/text_echo.h"
#include "support/scratch_directory.h"

namespace mus {
namespace {

using test_support::ScratchDirectory;

struct Read {
  ScoreHeader header;
  std::string shown;
  std::string first_note_line;
};

Read ReadHeaderOf(const std::string& bytes) {
  ScratchDirectory dir;
  dir.WriteFile("S.MUS", bytes);
  RecordFile score(dir.path() + "/S.MUS", RecordFile::Mode::kReadExisting);
  ScoreReader reader(score);
  TextEcho echo;
  Read read;
  read.header = ReadScoreHeader(reader, echo);
  read.shown = echo.text();
  // Read with the same reader, so it shows where ReadScoreHeader left the position.
  read.first_note_line = reader.ReadScoreLine();
  return read;
}

// The first five characters of "1   120.7" are "1   1", which read as 11, hence 44 beats. A lone
// "1" serves as both bar length and tempo.
TEST(ReadScoreHeaderTest, HeaderValues) {
  struct Case {
    std::string header_line;
    std::string time_signature;
    std::string division;
  } cases[] = {
      {"1        120", "4/4", "240"},
      {".75      120", "3/4", "240"},
      {".5       120", "2/4", "240"},
      {".375     120", "1/4", "240"},
      {".7375      120", "3/4", "240"},
      {".737       120", "2/4", "240"},
      {"1         60.3", "4/4", "120"},
      {"1         99.9", "4/4", "199"},
      {"1", "4/4", "2"},
      {"no numbers here", "0/4", "0"},
      {"1.5   FAST        90", "6/4", "180"},
      {"1       120.7", "4/4", "241"},
      {"1   120.7", "44/4", "241"},
  };
  for (const Case& c : cases) {
    Read read = ReadHeaderOf(c.header_line + "\r\nL04O4C\r\n");
    EXPECT_EQ(read.header.time_signature_text, c.time_signature) << c.header_line;
    EXPECT_EQ(read.header.division_text, c.division) << c.header_line;
    EXPECT_EQ(read.shown, c.time_signature + "\n" + c.division + "\n");
  }
}

TEST(ReadScoreHeaderTest, PreludeLinesAreSkipped) {
  Read read = ReadHeaderOf("1 120\r\n-x\r\n+y\r\n#z\r\nbw\r\n\r\nBnote\r\n");
  EXPECT_EQ(read.first_note_line, "Bnote");
  EXPECT_EQ(ReadHeaderOf("1 120\r\n \r\n").first_note_line, " ");
  // Ctrl-Z does not move the position, so the header line and each later read are "END", which has
  // no number and ends the prelude.
  EXPECT_EQ(ReadHeaderOf("\x1a").first_note_line, "END");
  EXPECT_EQ(ReadHeaderOf("\x1a").header.time_signature_text, "0/4");
}

}  // namespace
}  // namespace mus
