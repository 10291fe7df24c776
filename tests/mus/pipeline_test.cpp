// The whole pipeline with the built-in command interpreter: mus finds t2mf
// beside itself, and the MIDI file it makes is read back by midicsv.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <regex>
#include <sstream>

#include "support/program_run.h"
#include "support/scratch_directory.h"

namespace fs = std::filesystem;

namespace mus {
namespace {

using test_support::BuiltProgram;
using test_support::ProgramResult;
using test_support::RunProgram;
using test_support::ScratchDirectory;

// MUS_EXAMPLES_DIR must reach the compiler as a macro holding a string literal; without it this
// file doesn't compile.
constexpr const char* kExamplesDir = MUS_EXAMPLES_DIR;

// Picks rows by plain substring, not by parsing the CSV. midicsv writes track, time and type
// first, so "3, 0, Title_t, ..." matches the kind "Title_t" through the comma and blank before it.
// Rows keep their file order, which lets a test index them.
std::vector<std::string> CsvRows(const std::string& csv, const std::string& kind) {
  std::vector<std::string> rows;
  std::istringstream lines(csv);
  for (std::string line; std::getline(lines, line);) {
    if (line.find(", " + kind) != std::string::npos) rows.push_back(line);
  }
  return rows;
}

class PipelineTest : public ::testing::Test {
 protected:
  // Runs mus without arguments, so the piece is described wholly by the answers on standard input.
  // The fixed PATH keeps a converter from being picked up through the caller's own.
  ProgramResult RunMus(const std::string& program, const std::string& answers,
                       const std::string& path = "/usr/bin:/bin") {
    return RunProgram({program}, answers,
                      {{"MUS_DRIVE_C", drive_.path()}, {"COMSPEC", ""}, {"PATH", path}});
  }
  // GoogleTest builds a new fixture for each test, so scores and output of one test are not seen
  // by the next.
  ScratchDirectory drive_;
};

TEST_F(PipelineTest, ExampleBecomesAMidiFileThatMidicsvReads) {
  fs::copy(kExamplesDir, drive_.path(), fs::copy_options::recursive);
  // Two voices, a blank line, then the piece's name, which becomes MORNING.MID. The trailing blank
  // answers go by voice: eight here for two, four in the one-voice tests below.
  ProgramResult run =
      RunMus(BuiltProgram("mus"), "TUNE\nBASS\n\nMORNING\n\n" + std::string(8, '\n'));
  // An assertion that stops the test, since the rest reads the MIDI file this run must have made.
  ASSERT_EQ(run.status, 0) << run.out;
  std::string midi = drive_.path() + "/MELDAK/MORNING.MID";
  EXPECT_NE(run.out.find("END   ----->   \n" + midi + ": 3 tracks, 24 notes, 0:08\n"),
            std::string::npos)
      << run.out;
  ProgramResult csv = RunProgram({"/usr/bin/midicsv", midi}, "");
  ASSERT_EQ(csv.status, 0) << csv.err;
  EXPECT_EQ(CsvRows(csv.out, "Start_track").size(), 3u);
  size_t sounding = 0;
  // A Note_on_c row ends in its velocity, and velocity 0 is MIDI's other way to write a note-off.
  // Counting only rows whose last field isn't 0 gives the 24 notes that mus reported.
  for (const std::string& row : CsvRows(csv.out, "Note_on_c")) {
    if (row.substr(row.rfind(',')) != ", 0") ++sounding;
  }
  EXPECT_EQ(sounding, 24u);
  // Voice tracks are numbered one above their voice: VOICE2 is on track 3, and its title is the
  // second such row.
  EXPECT_EQ(CsvRows(csv.out, "Title_t")[1], "3, 0, Title_t, \"VOICE2: BASS\"");
}

TEST_F(PipelineTest, NameWithABlankReachesTheConverterWhole) {
  drive_.WriteFile("MELDAK/MY SONG.MUS", "1       120\r\nL08O4C\r\nEND\r\n");
  // The blank answers keep the score's own name for the piece, so the output path has the blank in
  // it too.
  ProgramResult run = RunMus(BuiltProgram("mus"), "MY SONG\n\n\n\n" + std::string(4, '\n'));
  ASSERT_EQ(run.status, 0) << run.out << run.err;
  std::string midi = drive_.path() + "/MELDAK/MY SONG.MID";
  EXPECT_NE(run.out.find("END   ----->   \n" + midi + ": 2 tracks, 1 note, 0:00\n"),
            std::string::npos)
      << run.out;
  ProgramResult csv = RunProgram({"/usr/bin/midicsv", midi}, "");
  EXPECT_EQ(csv.status, 0) << csv.err;
  // Comparing the whole list also proves that there is just one title row.
  EXPECT_EQ(CsvRows(csv.out, "Title_t"),
            std::vector<std::string>{"2, 0, Title_t, \"VOICE1: MY SONG\""});
}

TEST_F(PipelineTest, MissingConverterIsBadCommandAndAFailure) {
  drive_.WriteFile("MELDAK/SONG.MUS", "1       120\r\nL08O4C\r\nEND\r\n");
  // A copy of mus in a directory of its own has no t2mf beside it, which is the one change from a
  // working setup. The directory has to exist before copy_file.
  std::string alone = drive_.path() + "/bin/mus";
  fs::create_directories(drive_.path() + "/bin");
  fs::copy_file(BuiltProgram("mus"), alone);
  ProgramResult run = RunMus(alone, "SONG\n\n\n\n" + std::string(4, '\n'));
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.out.find("END   ----->   \nBad command or file name\n"), std::string::npos)
      << run.out;
  // The event text is written before the converter is looked for, so it stays behind while no MIDI
  // file appears.
  EXPECT_TRUE(fs::exists(drive_.path() + "/MELDAK/SONG.TXT"));
  EXPECT_FALSE(fs::exists(drive_.path() + "/MELDAK/SONG.MID"));
}

TEST_F(PipelineTest, FailingConverterFailsTheRunAndLeavesNoMidiFile) {
  drive_.WriteFile("MELDAK/SONG.MUS", "1       120\r\nL08O4C\r\nEND\r\n");
  // 17 takes the place of the first of the four blank answers for the voice; the run gets as far
  // as t2mf, which refuses the text.
  ProgramResult run = RunMus(BuiltProgram("mus"), "SONG\n\n\n\n17\n\n\n\n");
  EXPECT_EQ(run.status, 1);
  std::string text = drive_.path() + "/MELDAK/SONG.TXT";
  // The 11 is a line of SONG.TXT, not of the score, which has only three lines.
  EXPECT_NE(run.err.find("t2mf: " + text + ":11: "), std::string::npos) << run.err;
  EXPECT_FALSE(fs::exists(drive_.path() + "/MELDAK/SONG.MID"));
}

TEST(ArgumentsTest, HelpVersionAndRefusedCommandLines) {
  ProgramResult help = RunProgram({BuiltProgram("mus"), "--help"}, "");
  EXPECT_EQ(help.status, 0);
  // rfind from position 0 can match only at the start, so this is a prefix test.
  EXPECT_EQ(help.out.rfind("usage: mus  ", 0), 0u);
  EXPECT_NE(help.out.find("mus --each [OPTIONS] SCORE..."), std::string::npos);
  EXPECT_EQ(help.err, "");
  // --help still wins when another help option or a stray word precedes it.
  for (const char* also_help : {"-h", "x"}) {
    ProgramResult other = RunProgram({BuiltProgram("mus"), also_help, "--help"}, "");
    EXPECT_EQ(other.status, 0);
    EXPECT_EQ(other.out, help.out);
  }
  ProgramResult version = RunProgram({BuiltProgram("mus"), "--version"}, "");
  EXPECT_EQ(version.status, 0);
  EXPECT_EQ(version.out, "mus 1.0.0\n");
  const std::string short_usage =
      "usage: mus [OPTIONS] SCORE...\n"
      "       mus --each [OPTIONS] SCORE...\n"
      "Try 'mus --help' for more.\n";
  // Each case must exit with 2, distinct from the 1 of a failed conversion. With "-x" and "-y"
  // both unknown, only the first is reported.
  struct Case {
    std::vector<std::string> args;
    std::string message;
  } cases[] = {
      {{"-x"}, "mus: unknown option '-x'\n"},
      {{"--tempo"}, "mus: option --tempo needs a value\n"},
      {{"SONG", "-x", "-y"}, "mus: unknown option '-x'\n"},
      {{"-c", "17", "SONG"}, "mus: option -c: channel must be 1 to 16, not '17'\n"},
  };
  for (Case& c : cases) {
    // The program goes in front, so args[1] in the failure messages is the case's first own
    // argument.
    c.args.insert(c.args.begin(), BuiltProgram("mus"));
    ProgramResult wrong = RunProgram(c.args, "SONG\n");
    EXPECT_EQ(wrong.status, 2) << c.args[1];
    // Empty output although an answer is waiting on standard input: the refusal comes before any
    // prompt.
    EXPECT_EQ(wrong.out, "") << c.args[1];
    EXPECT_EQ(wrong.err, c.message + short_usage) << c.args[1];
  }
}

}  // namespace
}  // namespace mus
