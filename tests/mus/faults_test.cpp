// mus under faults: a size limit reached while the event text is written,
// a kill in the middle of a long run, a missing work directory, a score or
// event text path that is no regular file, empty variables, no free file
// descriptor, large scores.
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <regex>

#include "support/program_run.h"
#include "support/report_address.h"
#include "support/scratch_directory.h"

namespace fs = std::filesystem;

namespace mus {
namespace {

using test_support::BuiltProgram;
using test_support::MaskReportAddresses;
using test_support::ProgramResult;
using test_support::RunProgram;
using test_support::ScratchDirectory;

constexpr const char* kHeader = "1       120\r\n";

// Answers for one track named `name` with every default taken.
std::string AnswersFor(const std::string& name) { return name + "\n\n\n\n\n\n\n\n"; }

// A score of `notes` short L notes (length code 64: 7 ticks each).
std::string ShortNotes(int notes) {
  std::string score = kHeader;
  const char* pitches[] = {"C", "D", "E#", "F", "G-", "A", "B"};
  for (int i = 0; i < notes; ++i) score += std::string("L64O4") + pitches[i % 7] + "\r\n";
  return score + "END\r\n";
}

// Where `kept` leaves off from `complete`: empty when it is the start of
// it, so that every line but its last is whole and in order and the last
// at most cut short; else the first byte that differs, with what follows.
std::string DepartureFrom(const std::string& complete, const std::string& kept) {
  size_t same = 0;
  while (same < kept.size() && same < complete.size() && kept[same] == complete[same]) ++same;
  if (same == kept.size()) return {};
  return "byte " + std::to_string(same) + ": " + kept.substr(same, 40);
}

class FaultsTest : public ::testing::Test {
 protected:
  ProgramResult RunMus(const std::string& answers, std::vector<std::string> prefix = {},
                       std::map<std::string, std::string> env = {}) {
    prefix.push_back(BuiltProgram("mus"));
    env.emplace("MUS_DRIVE_C", drive_.path());
    env.emplace("COMSPEC", "/bin/true");
    return RunProgram(prefix, answers, env);
  }
  ScratchDirectory drive_;
};

TEST_F(FaultsTest, SizeLimitGivesDiskFullAndKeepsTheLinesThatFit) {
  drive_.WriteFile("MELDAK/LONG.MUS", ShortNotes(5000));
  ProgramResult full = RunMus(AnswersFor("LONG"));
  ASSERT_EQ(full.status, 0);
  std::string all_lines = drive_.ReadFile("MELDAK/LONG.TXT");
  ASSERT_GT(all_lines.size(), 150000u);

  ProgramResult limited = RunMus(AnswersFor("LONG"), {"/usr/bin/prlimit", "--fsize=100000"});
  EXPECT_EQ(limited.status, 1);
  std::string shown = MaskReportAddresses(limited.out);
  EXPECT_EQ(shown.substr(shown.rfind('\n', shown.size() - 2)),
            "\nDisk full in module MUS      at address ####:####\n");
  std::string kept = drive_.ReadFile("MELDAK/LONG.TXT");
  size_t fits = all_lines.rfind("\r\n", 100000 - 2) + 2;
  EXPECT_EQ(kept, all_lines.substr(0, fits));
  // The echo stops at the line that did not fit: a note-on is shown after it
  // is written, a note-off before.
  std::string first_lost = all_lines.substr(fits, all_lines.find("\r\n", fits) - fits);
  std::string echo = limited.out.substr(0, limited.out.rfind('\n', limited.out.size() - 2));
  ASSERT_EQ(full.out.substr(0, echo.size()), echo);
  bool note_on = first_lost.find("vol=0") == std::string::npos;
  if (note_on) {
    EXPECT_EQ(full.out.substr(echo.size(), first_lost.size()), first_lost);
  } else {
    EXPECT_EQ(echo.substr(echo.size() - first_lost.size() - 1), first_lost + "\n");
  }
}

// Reads `fd` until `count` bytes have come or its writers are gone.
void ReadAtLeast(int fd, size_t count) {
  char block[65536];
  for (size_t read_so_far = 0; read_so_far < count;) {
    const ssize_t n = read(fd, block, sizeof block);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    read_so_far += static_cast<size_t>(n);
  }
}

TEST_F(FaultsTest, KilledRunLeavesTheStartOfTheEventText) {
  drive_.WriteFile("MELDAK/LONG.MUS", ShortNotes(400000));
  std::string answers_path = drive_.path() + "/answers";
  drive_.WriteFile("answers", AnswersFor("LONG"));
  ProgramResult whole = RunMus(AnswersFor("LONG"));
  ASSERT_EQ(whole.status, 0);
  std::string complete = drive_.ReadFile("MELDAK/LONG.TXT");
  bool any_cut_short = false;
  // Killed once it has shown a quarter, half and three quarters of its
  // echo: the echo goes to a pipe that the test stops reading, so mus can
  // get no further than what the pipe and its own buffer hold.
  for (int quarters : {1, 2, 3}) {
    int echo[2];
    ASSERT_EQ(pipe(echo), 0);
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      freopen(answers_path.c_str(), "r", stdin);
      dup2(echo[1], STDOUT_FILENO);
      close(echo[0]);
      close(echo[1]);
      setenv("MUS_DRIVE_C", drive_.path().c_str(), 1);
      setenv("COMSPEC", "/bin/true", 1);
      execl(BuiltProgram("mus").c_str(), "mus", static_cast<char*>(nullptr));
      _exit(127);
    }
    close(echo[1]);
    ReadAtLeast(echo[0], whole.out.size() * quarters / 4);
    kill(pid, SIGKILL);
    int status;
    waitpid(pid, &status, 0);
    close(echo[0]);
    // The event text may end in a cut line; what comes before it is exact.
    std::string kept = drive_.ReadFile("MELDAK/LONG.TXT");
    EXPECT_EQ(DepartureFrom(complete, kept), "") << quarters;
    any_cut_short = any_cut_short || kept.size() < complete.size();
  }
  EXPECT_TRUE(any_cut_short) << "no run was killed before its end";
}

TEST_F(FaultsTest, MissingWorkDirectoryStopsBeforeAnyTrack) {
  ProgramResult run = RunMus(AnswersFor("SONG"));
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.out.find(
                "Enter TEMPO multiplier <1> ? \n\nPath not found in module MUS      at address "),
            std::string::npos);
  EXPECT_EQ(run.out.find("CONVERTING"), std::string::npos);
}

// Makes a character device at `path`: the zero device itself when the test
// may make device nodes (as root), else a link to the machine's /dev/zero.
void MakeDevice(const std::string& path) {
  if (mknod(path.c_str(), S_IFCHR | 0666, makedev(1, 5)) != 0) {
    ASSERT_EQ(symlink("/dev/zero", path.c_str()), 0);
  }
}

TEST_F(FaultsTest, ScoreOrEventTextThatIsNoRegularFileIsRefusedAtOnce) {
  struct Case {
    const char* file;
    const char* kind;
    const char* shown_before;  // the score is opened after the track questions
  } cases[] = {
      {"SONG.MUS", "fifo", "VOLUME FOR TRACK < 100 > ? \n\n\n"},
      {"SONG.MUS", "device", "VOLUME FOR TRACK < 100 > ? \n\n\n"},
      {"SONG.MUS", "directory", "VOLUME FOR TRACK < 100 > ? \n\n\n"},
      {"SONG.TXT", "fifo", "Enter TEMPO multiplier <1> ? \n\n"},
      {"SONG.TXT", "device", "Enter TEMPO multiplier <1> ? \n\n"},
      {"SONG.TXT", "directory", "Enter TEMPO multiplier <1> ? \n\n"},
  };
  for (const Case& c : cases) {
    ScratchDirectory drive;
    drive.WriteFile("MELDAK/SONG.MUS", std::string(kHeader) + "L08O4C\r\nEND\r\n");
    std::string path = drive.path() + "/MELDAK/" + c.file;
    fs::remove(path);
    std::string kind = c.kind;
    if (kind == "fifo") {
      ASSERT_EQ(mkfifo(path.c_str(), 0666), 0);
    }
    if (kind == "device") MakeDevice(path);
    if (kind == "directory") fs::create_directory(path);
    // A FIFO that is waited for would hang the run: the time limit ends it.
    ProgramResult run =
        RunProgram({"/usr/bin/timeout", "60", BuiltProgram("mus")}, AnswersFor("SONG"),
                   {{"MUS_DRIVE_C", drive.path()}, {"COMSPEC", "/bin/true"}});
    EXPECT_EQ(run.status, 1) << c.file << " " << kind;
    EXPECT_NE(MaskReportAddresses(run.out).find(
                  std::string(c.shown_before) +
                  "Path/File access error in module MUS      at address ####:####\n"),
              std::string::npos)
        << c.file << " " << kind << "\n"
        << run.out;
  }
}

TEST_F(FaultsTest, EmptyVariablesCountAsUnset) {
  // Drive C: is then the current directory, and the built-in interpreter
  // runs the t2mf beside mus.
  drive_.WriteFile("MELDAK/SONG.MUS", std::string(kHeader) + "L08O4C\r\nEND\r\n");
  ProgramResult run = RunProgram({"/usr/bin/env", "-C", drive_.path(), "MUS_DRIVE_C=", "COMSPEC=",
                                  "MUS_DRIVE_X=", fs::absolute(BuiltProgram("mus")).string()},
                                 AnswersFor("SONG"));
  EXPECT_EQ(run.status, 0) << run.out;
  EXPECT_NE(run.out.find("\n./MELDAK/SONG.MID: 2 tracks, 1 note, "), std::string::npos) << run.out;
  EXPECT_TRUE(drive_.Exists("MELDAK/SONG.MID"));
}

TEST_F(FaultsTest, NoFreeFileDescriptorIsTooManyFiles) {
#if defined(__SANITIZE_ADDRESS__)
  // The sanitizers' runtime needs descriptors of its own for its checks and
  // reports a false failure at such a limit.
  GTEST_SKIP() << "not under the sanitizers";
#endif
  drive_.WriteFile("MELDAK/SONG.MUS", std::string(kHeader) + "L08O4C\r\nEND\r\n");
  drive_.WriteFile("answers", AnswersFor("SONG"));
  std::string answers_path = drive_.path() + "/answers";
  std::string out_path = drive_.path() + "/out";
  pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    freopen(answers_path.c_str(), "r", stdin);
    freopen(out_path.c_str(), "w", stdout);
    // Four descriptors: the three standard ones and the event text file,
    // none left for the lookup of the score's path. Whatever the test
    // runner left open would count too.
    close_range(3, ~0U, 0);
    struct rlimit limit = {4, 4};
    setrlimit(RLIMIT_NOFILE, &limit);
    setenv("MUS_DRIVE_C", drive_.path().c_str(), 1);
    setenv("COMSPEC", "/bin/true", 1);
    execl(BuiltProgram("mus").c_str(), "mus", static_cast<char*>(nullptr));
    _exit(127);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << status;
  std::string out = drive_.ReadFile("out");
  EXPECT_NE(
      MaskReportAddresses(out).find("\nToo many files in module MUS      at address ####:####\n"),
      std::string::npos)
      << out;
}

TEST_F(FaultsTest, SameFailureSamePlaceSameAddress) {
  drive_.WriteFile("MELDAK/SONG.MUS", std::string(kHeader) + "P4\r\n");
  ProgramResult first = RunMus(AnswersFor("SONG"));
  ProgramResult second = RunMus(AnswersFor("SONG"));
  EXPECT_EQ(first.status, 1);
  EXPECT_EQ(first.out, second.out);
  EXPECT_NE(first.out.find("Division by zero in module MUS      at address "), std::string::npos);
}

TEST_F(FaultsTest, MillionLinesOfOneTrack) {
  drive_.WriteFile("MELDAK/BIG.MUS", ShortNotes(1000000));
  ProgramResult run = RunMus(AnswersFor("BIG"));
  ASSERT_EQ(run.status, 0);
  std::string text = drive_.ReadFile("MELDAK/BIG.TXT");
  EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 7 + 6 + 2000000);
  EXPECT_NE(text.find("\r\n6999999 On ch=1 note=C5 vol=0\r\n7000000 Meta TrkEnd\r\nTrkEnd\r\n"),
            std::string::npos);
}

TEST_F(FaultsTest, ScoreFileOfTwentyMegabytes) {
  // Long lines of another kind keep the last note's fields: 20 MB, few events.
  std::string score = std::string(kHeader) + "L64O4C\r\n";
  std::string filler = "X" + std::string(19998, 'y') + "\r\n";
  for (int i = 0; i < 1000; ++i) score += filler;
  score += "END\r\n";
  ASSERT_GT(score.size(), 20000000u);
  drive_.WriteFile("MELDAK/HUGE.MUS", score);
  ProgramResult run = RunMus(AnswersFor("HUGE"));
  ASSERT_EQ(run.status, 0);
  std::string text = drive_.ReadFile("MELDAK/HUGE.TXT");
  EXPECT_NE(text.find("\r\n6993 On ch=1 note=X" + std::string(19998, 'y') + "5 vol=100\r\n"),
            std::string::npos);
  EXPECT_NE(text.find("\r\n7007 Meta TrkEnd\r\nTrkEnd\r\n"), std::string::npos);
}

}  // namespace
}  // namespace mus
