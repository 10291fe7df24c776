// The command line's habits of a Unix converter, run through the built mus:
// a score from standard input, -u and -n against the files already there,
// --dry-run writing nothing, and the tempo multiplier's own rules.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "support/file_contents.h"
#include "support/program_run.h"
#include "support/scratch_directory.h"

namespace fs = std::filesystem;

namespace mus {
namespace {

using test_support::BuiltProgram;
using test_support::ProgramResult;
using test_support::ReadFile;
using test_support::RunProgram;
using test_support::ScratchDirectory;

// Each test runs on its own fixture object and so on its own scratch directory; files and times
// set by one test never reach another.
class HabitsTest : public ::testing::Test {
 protected:
  HabitsTest() {
    // The tests work on a copy because some of them change the scores' times, which must not
    // happen to the examples themselves.
    fs::copy(std::string(MUS_EXAMPLES_DIR) + "/MELDAK", dir_.Path("scores"));
    // With --each, mus takes existing folders for its outputs, so both stand ready before any run.
    dir_.MakeDirectory("out");
    dir_.MakeDirectory("rolls");
  }

  // `args` is taken by value so that the program's path can be put in front without changing the
  // caller's list, which one test runs three times.
  ProgramResult Mus(std::vector<std::string> args, const std::string& input = "") {
    args.insert(args.begin(), BuiltProgram("mus"));
    return RunProgram(args, input);
  }

  std::string Path(const std::string& relative) const { return dir_.Path(relative); }
  std::string Score(const std::string& name) const { return Path("scores/" + name + ".MUS"); }

  // Sets the modification time of `relative` to `seconds` after the epoch.
  void SetTime(const std::string& relative, time_t seconds) const {
    // utimensat takes the access time first, then the modification time. Zero nanoseconds make two
    // files given the same second exactly equal in age. A failed ASSERT leaves only this function,
    // not the test that called it.
    const timespec times[2] = {{seconds, 0}, {seconds, 0}};
    ASSERT_EQ(utimensat(AT_FDCWD, Path(relative).c_str(), times, 0), 0) << relative;
  }

  ScratchDirectory dir_;
};

TEST_F(HabitsTest, StandardInputMakesThePieceAFileOfItsNameWould) {
  const std::string bass = ReadFile(Score("BASS"));
  // This run is the reference: the second one differs only in where the bytes of BASS come from
  // and in its output paths.
  ProgramResult from_file =
      Mus({Score("TUNE"), Score("BASS"), "-o", Path("file.mid"), "--events", Path("file.txt")});
  ASSERT_EQ(from_file.status, 0) << from_file.err;
  ProgramResult from_input = Mus({Score("TUNE"), "--name", "BASS.MUS", "-", "-o", Path("input.mid"),
                                  "--events", Path("input.txt")},
                                 bass);
  ASSERT_EQ(from_input.status, 0) << from_input.err;
  EXPECT_EQ(ReadFile(Path("input.mid")), ReadFile(Path("file.mid")));
  EXPECT_EQ(ReadFile(Path("input.txt")), ReadFile(Path("file.txt")));

  // Unnamed, it is the file "stdin"; its outputs are named after it.
  dir_.WriteFile("stdin", bass);
  // A real file called "stdin" gives the reference in out/, while the piped run writes to rolls/,
  // so neither replaces the other.
  ASSERT_EQ(Mus({"--each", "-q", "-d", Path("out"), Path("stdin")}).status, 0);
  ProgramResult unnamed = Mus({"--each", "-d", Path("rolls"), "-"}, bass);
  EXPECT_EQ(unnamed.out, Path("rolls") +
                             "/stdin.mid: 2 tracks, 10 notes, 0:08\n"
                             "1 converted, 0 failed\n");
  EXPECT_EQ(ReadFile(Path("rolls/stdin.mid")), ReadFile(Path("out/stdin.mid")));
}

TEST_F(HabitsTest, StandardInputIsReadAgainForALocatedRefusal) {
  // Finding the score line of a refused event line takes a second pass.
  ProgramResult run = Mus({"-t", "1000", "-", "-o", Path("x.mid")}, ReadFile(Score("TUNE")));
  // Status 1 is a score that failed; a command line that is refused gives 2, as in the tests
  // further down.
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err, "mus: -:10:1: Event line refused: time has a sign: \"-1\": \"L04O4B\"\n");
  EXPECT_FALSE(dir_.Exists("x.mid"));
}

TEST_F(HabitsTest, UpdateConvertsWhatIsMissingOrOlderThanItsScore) {
  // One argument list serves all three runs, so only the files' presence and times can change what
  // is converted.
  const std::vector<std::string> each = {"--each", "-u",          "-d",          Path("out"),
                                         "--roll", Path("rolls"), Score("TUNE"), Score("BASS")};
  ProgramResult first = Mus(each);
  EXPECT_EQ(first.status, 0) << first.err;
  // Searching back from size - 2 steps over the final newline, so the text after the newline found
  // is the last line: in "a\nb\n" the search starts at 2, finds 1, and the rest is "b\n".
  EXPECT_EQ(first.out.substr(first.out.rfind('\n', first.out.size() - 2) + 1),
            "2 converted, 0 up to date, 0 failed\n");
  // Fixed times replace those the run left, so the comparisons don't hang on the clock or on how
  // finely the file system keeps time.
  for (const char* name : {"out/TUNE.mid", "out/BASS.mid", "rolls/TUNE.svg", "rolls/BASS.svg"}) {
    SetTime(name, 2000);
  }
  SetTime("scores/TUNE.MUS", 1000);
  SetTime("scores/BASS.MUS", 2000);  // as old as its outputs: up to date
  EXPECT_EQ(Mus(each).out, "0 converted, 2 up to date, 0 failed\n");

  // Each score now has a different reason to be converted: BASS at 3000 is newer than its outputs
  // at 2000, while TUNE at 1000 is older than its MIDI file but lacks its roll.
  SetTime("scores/BASS.MUS", 3000);
  fs::remove(Path("rolls/TUNE.svg"));
  ProgramResult changed = Mus(each);
  EXPECT_EQ(changed.status, 0);
  // One missing output is enough to convert the whole score again, so TUNE's MIDI file is reported
  // too, in command line order.
  EXPECT_EQ(changed.out, Path("out") + "/TUNE.mid: 2 tracks, 14 notes, 0:08\n" + Path("out") +
                             "/BASS.mid: 2 tracks, 10 notes, 0:08\n"
                             "2 converted, 0 up to date, 0 failed\n");
  EXPECT_TRUE(dir_.Exists("rolls/TUNE.svg"));

  // Without --each the output itself is reported and no totals follow.
  ProgramResult one = Mus({"-u", Score("TUNE"), "-o", Path("out/TUNE.mid")});
  EXPECT_EQ(one.status, 0);
  EXPECT_EQ(one.out, Path("out/TUNE.mid") + ": up to date\n");
}

TEST_F(HabitsTest, NoClobberSkipsAScoreWithAnOutputThereAndSaysSo) {
  // The bytes are no MIDI file, so any rewriting would show in the check below.
  dir_.WriteFile("out/TUNE.mid", "mine");
  const std::vector<std::string> each = {"--each",    "-n",          "-d",
                                         Path("out"), Score("TUNE"), Score("BASS")};
  ProgramResult run = Mus(each);
  // Status 3 tells of a skipped score even though the other one was converted and none failed. The
  // notice goes to standard error, the summary to standard output.
  EXPECT_EQ(run.status, 3);
  EXPECT_EQ(run.err, "mus: " + Score("TUNE") + ": skipped, " + Path("out") + "/TUNE.mid exists\n");
  EXPECT_EQ(run.out, Path("out") +
                         "/BASS.mid: 2 tracks, 10 notes, 0:08\n"
                         "1 converted, 1 skipped, 0 failed\n");
  EXPECT_EQ(ReadFile(Path("out/TUNE.mid")), "mine");
  // This relies on the run above having written BASS.mid. With -q the status alone tells of the
  // skip.
  ProgramResult quiet = Mus({"-n", "-q", Score("BASS"), "-o", Path("out/BASS.mid")});
  EXPECT_EQ(quiet.status, 3);
  EXPECT_EQ(quiet.out + quiet.err, "");
  // A device is written, not replaced.
  EXPECT_EQ(Mus({"-n", "-q", Score("BASS"), "-o", "/dev/null"}).status, 0);
}

TEST_F(HabitsTest, DryRunTellsWhatWouldBeWrittenAndWritesNothing) {
  dir_.WriteFile("out/TUNE.mid", "old");
  // The score was copied just now, so a file of 1000 is older than it.
  SetTime("out/TUNE.mid", 1000);
  dir_.WriteFile("out/HYMN.mid", "new");
  // HYMN.mid is the newest file here, yet -u still plans to write it: standard input counts as
  // newer than any output already there.
  ProgramResult run = Mus({"--dry-run", "-u", "--each", "-d", Path("out"), "--roll", Path("rolls"),
                           Score("TUNE"), "--name", "HYMN.MUS", "-"},
                          "never read");
  EXPECT_EQ(run.status, 0) << run.err;
  const std::string tune = Score("TUNE") + ": would write ";
  // Every output gets its own line with its own reason, the MIDI file before the roll.
  EXPECT_EQ(run.out, tune + Path("out") + "/TUNE.mid (older than " + Score("TUNE") + ")\n" + tune +
                         Path("rolls") + "/TUNE.svg (missing)\n" + "-: would write " + Path("out") +
                         "/HYMN.mid (older than standard input)\n" + "-: would write " +
                         Path("rolls") + "/HYMN.svg (missing)\n");
  EXPECT_EQ(ReadFile(Path("out/TUNE.mid")), "old");
  // A default-made directory_iterator is the end iterator, so equality means that the folder is
  // empty.
  EXPECT_EQ(fs::directory_iterator(Path("rolls")), fs::directory_iterator());

  // The status is 3 as in a real skip, but the notice is a result here and goes to standard
  // output.
  ProgramResult skip = Mus({"--dry-run", "-n", Score("TUNE"), "-o", Path("out/TUNE.mid")});
  EXPECT_EQ(skip.status, 3);
  EXPECT_EQ(skip.out, Score("TUNE") + ": would skip, " + Path("out/TUNE.mid") + " exists\n");
  // The checks of a real run still refuse what it would refuse.
  ProgramResult collision = Mus({"--dry-run", Score("TUNE"), "-o", Score("BASS"), Score("BASS")});
  // BASS.MUS is both a score to read and the file to write, so the run is refused before any
  // "would write" line.
  EXPECT_EQ(collision.status, 2);
  EXPECT_EQ(collision.out, "");
}

TEST_F(HabitsTest, ATempoThatLosesNotesIsWarnedAboutAtTheFirstOne) {
  ProgramResult run = Mus({"-t", "100", Score("TUNE"), "-o", Path("fast.mid")});
  EXPECT_EQ(run.status, 0);
  // The warning comes once for the score, at the first short note and with the count of all 7, and
  // leaves the status at 0.
  EXPECT_EQ(run.err, "mus: " + Score("TUNE") +
                         ":6: warning: the tempo multiplier 100 makes this note shorter than one "
                         "tick (7 such notes in this score)\n");
  ProgramResult quiet = Mus({"-q", "-t", "100", Score("TUNE"), "-o", Path("fast.mid")});
  EXPECT_EQ(quiet.status, 0);
  EXPECT_EQ(quiet.err, "");
  EXPECT_EQ(Mus({"-t", "0.5", Score("TUNE"), "-o", Path("slow.mid")}).err, "");
  // The word after -t is taken as its value even with a leading dash.
  ProgramResult negative = Mus({"-t", "-1", Score("TUNE"), "-o", Path("x.mid")});
  EXPECT_EQ(negative.status, 2);
  // Only the first line is compared. Without any newline, npos + 1 is 0 and the empty text fails
  // the check.
  EXPECT_EQ(negative.err.substr(0, negative.err.find('\n') + 1),
            "mus: option -t: the tempo multiplier must be a positive number, not '-1'\n");
}

}  // namespace
}  // namespace mus
