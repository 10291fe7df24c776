// The help of both programs fits an 80-column terminal, and the score
// format guide at the end of "mus --help": its examples, put together, are
// a score that mus reads as the guide says.
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "support/program_run.h"
#include "support/scratch_directory.h"

namespace mus {
namespace {

using test_support::BuiltProgram;
using test_support::ProgramResult;
using test_support::RunProgram;
using test_support::ScratchDirectory;

// The guide's example lines: a line of its list holds an example in
// columns 3 to 17 and what it means after them.
std::string ExampleScore(const std::string& help) {
  std::istringstream lines(help.substr(help.find("\nScore files") + 1));
  std::string score;
  std::string line;
  std::getline(lines, line);
  while (std::getline(lines, line) && line.rfind("  ", 0) == 0) {
    if (line[2] == ' ') continue;
    std::string example = line.substr(2, 15);
    example.erase(example.find_last_not_of(' ') + 1);
    // The pitches' examples come before the end of the voice.
    if (example == "END") score += "L04O4F#\r\nL04O4B-\r\nL04O4Eb\r\nL08O4A.\r\n";
    score += example + "\r\n";
  }
  return score;
}

TEST(HelpTest, TheScoreGuideIsAScoreMusReads) {
  ProgramResult help = RunProgram({BuiltProgram("mus"), "--help"});
  ASSERT_EQ(help.status, 0);
  const std::string score = ExampleScore(help.out);
  ASSERT_EQ(score.rfind("1       120\r\n- MORNING\r\nL08O4C\r\n", 0), 0u) << score;
  ScratchDirectory dir;
  dir.WriteFile("GUIDE.MUS", score);
  ProgramResult run = RunProgram(
      {BuiltProgram("mus"), "--transcript", dir.Path("GUIDE.MUS"), "-o", dir.Path("guide.mid")});
  EXPECT_EQ(run.status, 0) << run.err;
  for (const char* note : {"note=C5 vol=100", "note=C6 vol=100", "note=F#5 vol=100",
                           "note=B-5 vol=100", "note=Eb5 vol=100"}) {
    EXPECT_NE(run.out.find(note), std::string::npos) << note << "\n" << run.out;
  }
  EXPECT_NE(run.out.find(": 2 tracks, 6 notes, "), std::string::npos) << run.out;
}

TEST(HelpTest, EveryLineFitsEightyColumns) {
  for (const char* program : {"mus", "t2mf"}) {
    ProgramResult help = RunProgram({BuiltProgram(program), "--help"});
    ASSERT_EQ(help.status, 0) << program;
    std::istringstream lines(help.out);
    std::string line;
    for (int number = 1; std::getline(lines, line); ++number) {
      EXPECT_LE(line.size(), 80u) << program << " --help, line " << number << ": " << line;
    }
  }
}

}  // namespace
}  // namespace mus
