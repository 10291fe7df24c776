// What t2mf does with what stands at OUT.MID (a regular file, a link, a
// device, a FIFO, "-"), as a plain user, and when a signal or a limit ends
// the write. Devices are made in the scratch directory, never written on the
// machine's own.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "support/directory_events.h"
#include "t2mf_run.h"

namespace t2mf_test {
namespace {

using Names = std::vector<std::string>;

const std::string kText = "MFile 1 1 96\nMTrk\n0 On ch=1 note=C5 vol=1\n96 Meta TrkEnd\nTrkEnd\n";
const std::string kSummary = "1 track, 1 note, 0:01\n";
constexpr int kNobody = 65534;

// The MIDI file of kText, as t2mf writes it to a new regular file.
std::string ExpectedMidi() {
  ScratchDirectory dir;
  WriteFile(dir.Path("in.txt"), kText);
  const ProgramResult result = RunT2mf({dir.Path("in.txt"), dir.Path("out.mid")});
  EXPECT_EQ(result.status, 0) << result.err;
  return ReadFile(dir.Path("out.mid"));
}

mode_t ModeOf(const std::string& path) {
  struct stat status = {};
  lstat(path.c_str(), &status);
  return status.st_mode;
}

// Makes the device `major`:`minor` at `path`; false where this user may not.
bool MakeDevice(const std::string& path, unsigned major, unsigned minor) {
  return getuid() == 0 && mknod(path.c_str(), S_IFCHR | 0666, makedev(major, minor)) == 0;
}

TEST(T2mfOutputTest, ReplacedFileKeepsItsModeAndHardLinksKeepTheOldFile) {
  for (mode_t mode : {0600, 0640, 0444, 0755}) {
    ScratchDirectory dir;
    WriteFile(dir.Path("in.txt"), kText);
    WriteFile(dir.Path("out.mid"), "old");
    chmod(dir.Path("out.mid").c_str(), mode);
    link(dir.Path("out.mid").c_str(), dir.Path("other.mid").c_str());
    const ProgramResult result = RunT2mf({dir.Path("in.txt"), dir.Path("out.mid")});
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(ReadFile(dir.Path("out.mid")), ExpectedMidi());
    EXPECT_EQ(ModeOf(dir.Path("out.mid")), S_IFREG | mode) << std::oct << mode;
    // The rename that makes the replace atomic gives the name a new file.
    EXPECT_EQ(ReadFile(dir.Path("other.mid")), "old");
    EXPECT_EQ(dir.List(), (Names{"in.txt", "other.mid", "out.mid"}));
  }
}

TEST(T2mfOutputTest, SymbolicLinkIsFollowedAndTheFileItNamesReplaced) {
  for (const char* to : {"real.mid", "hop.mid"}) {
    ScratchDirectory dir;
    WriteFile(dir.Path("in.txt"), kText);
    WriteFile(dir.Path("real.mid"), "old");
    chmod(dir.Path("real.mid").c_str(), 0600);
    symlink("real.mid", dir.Path("hop.mid").c_str());
    symlink(dir.Path(to).c_str(), dir.Path("out.mid").c_str());
    const ProgramResult result = RunT2mf({dir.Path("in.txt"), dir.Path("out.mid")});
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.out, dir.Path("out.mid") + ": " + kSummary);
    EXPECT_TRUE(S_ISLNK(ModeOf(dir.Path("out.mid")))) << to;
    EXPECT_EQ(ReadFile(dir.Path("real.mid")), ExpectedMidi()) << to;
    EXPECT_EQ(ModeOf(dir.Path("real.mid")), S_IFREG | 0600) << to;
  }
  // A link to nothing could lead anywhere another user chose: refused, as
  // cp refuses it, rather than written through.
  ScratchDirectory dir;
  WriteFile(dir.Path("in.txt"), kText);
  symlink(dir.Path("real.mid").c_str(), dir.Path("out.mid").c_str());
  const ProgramResult result = RunT2mf({dir.Path("in.txt"), dir.Path("out.mid")});
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.err, "t2mf: " + dir.Path("out.mid") +
                            ": not writing through a symbolic link to nothing (" +
                            dir.Path("real.mid") + ")\n");
  EXPECT_EQ(dir.List(), (Names{"in.txt", "out.mid"}));
}

TEST(T2mfOutputTest, DashWritesTheFileToStandardOutputAndTheSummaryToError) {
  ScratchDirectory dir;
  WriteFile(dir.Path("in.txt"), kText);
  const ProgramResult result = RunT2mf({dir.Path("in.txt"), "-"});
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(result.out, ExpectedMidi());
  EXPECT_EQ(result.err, "-: " + kSummary);
  EXPECT_EQ(dir.List(), Names{"in.txt"});
}

// What a FIFO holds, read without waiting; the FIFO is closed after.
std::string ReadAvailable(int fd) {
  std::string bytes;
  char block[4096];
  ssize_t count;
  while ((count = read(fd, block, sizeof(block))) > 0) {
    bytes.append(block, static_cast<size_t>(count));
  }
  close(fd);
  return bytes;
}

TEST(T2mfOutputTest, FifoIsWrittenDirectly) {
  ScratchDirectory dir;
  WriteFile(dir.Path("in.txt"), kText);
  ASSERT_EQ(mkfifo(dir.Path("out.mid").c_str(), 0600), 0);
  // A reader that never blocks; the small file fits in the FIFO's buffer.
  const int reader = open(dir.Path("out.mid").c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  const ProgramResult result = RunT2mf({dir.Path("in.txt"), dir.Path("out.mid")});
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(result.out, dir.Path("out.mid") + ": " + kSummary);
  EXPECT_EQ(ReadAvailable(reader), ExpectedMidi());
  EXPECT_TRUE(S_ISFIFO(ModeOf(dir.Path("out.mid"))));
  EXPECT_EQ(dir.List(), (Names{"in.txt", "out.mid"}));
}

TEST(T2mfOutputTest, DeviceIsWrittenDirectlyAndAFullOneIsADiskFull) {
  ScratchDirectory dir;
  WriteFile(dir.Path("in.txt"), kText);
  if (!MakeDevice(dir.Path("null"), 1, 3) || !MakeDevice(dir.Path("full"), 1, 7)) {
    GTEST_SKIP() << "making device nodes needs root";
  }
  ProgramResult result = RunT2mf({dir.Path("in.txt"), dir.Path("null")});
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(result.out, dir.Path("null") + ": " + kSummary);
  EXPECT_TRUE(S_ISCHR(ModeOf(dir.Path("null"))));

  result = RunT2mf({dir.Path("in.txt"), dir.Path("full")});
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.out, "");
  EXPECT_EQ(result.err, "t2mf: " + dir.Path("full") + ": disk full\n");
  EXPECT_TRUE(S_ISCHR(ModeOf(dir.Path("full"))));
  EXPECT_EQ(dir.List(), (Names{"full", "in.txt", "null"}));
}

// An event text of about 3 MB, whose MIDI file is about 600 kB.
std::string LargeText() {
  std::string text = "MFile 1 1 96\nMTrk\n";
  for (int time = 0; time < 150000; ++time) {
    text += std::to_string(time) + " On ch=1 note=C5 vol=" + std::to_string(time % 128) + "\n";
  }
  return text + "TrkEnd\n";
}

TEST(T2mfOutputTest, FileSizeLimitIsAWriteErrorThatLeavesNothing) {
  ScratchDirectory dir;
  WriteFile(dir.Path("in.txt"), LargeText());
  WriteFile(dir.Path("old.mid"), "old");
  for (const char* name : {"out.mid", "old.mid"}) {
    const ProgramResult result = RunProgram(
        {"/usr/bin/prlimit", "--fsize=100000", T2mfPath(), dir.Path("in.txt"), dir.Path(name)});
    EXPECT_EQ(result.status, 1) << name;
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.err, "t2mf: " + dir.Path(name) + ": file too large\n");
    EXPECT_EQ(dir.List(), (Names{"in.txt", "old.mid"}));
    EXPECT_EQ(ReadFile(dir.Path("old.mid")), "old");
  }
}

// True once `dir` holds a file that is none of `names`.
bool HoldsOtherThan(const ScratchDirectory& dir, const Names& names) {
  return test_support::WaitForDirectory(
      dir.path(), [&dir, &names] { return dir.List().size() > names.size(); });
}

TEST(T2mfOutputTest, SignalRemovesTheTemporaryFile) {
  const struct {
    int signal_number;
    int exit_code;
  } cases[] = {{SIGINT, 130}, {SIGTERM, 143}, {SIGHUP, 129}};
  for (const auto& c : cases) {
    ScratchDirectory dir;
    WriteFile(dir.Path("old.mid"), "old");
    // Input from a FIFO, so the run is sure to be in the middle when the signal comes.
    ASSERT_EQ(mkfifo(dir.Path("in.fifo").c_str(), 0600), 0);
    StartedProgram t2mf({T2mfPath(), dir.Path("in.fifo"), dir.Path("old.mid")});
    const int input = open(dir.Path("in.fifo").c_str(), O_WRONLY);
    ASSERT_GE(input, 0);
    const std::string start = "MFile 1 1 96\nMTrk\n0 On ch=1 note=C5 vol=1\n";
    ASSERT_EQ(write(input, start.data(), start.size()), static_cast<ssize_t>(start.size()));
    EXPECT_TRUE(HoldsOtherThan(dir, {"in.fifo", "old.mid"})) << "no temporary file";
    kill(t2mf.pid(), c.signal_number);
    const ProgramResult result = t2mf.Wait();
    close(input);
    EXPECT_EQ(result.status, c.exit_code) << c.signal_number;
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(dir.List(), (Names{"in.fifo", "old.mid"})) << c.signal_number;
    EXPECT_EQ(ReadFile(dir.Path("old.mid")), "old");
  }
}

// Runs t2mf as the user nobody, or returns false when it cannot be run so.
bool RunT2mfAsNobody(const std::vector<std::string>& arguments, ProgramResult& result) {
  if (getuid() != 0 || access("/usr/bin/setpriv", X_OK) != 0) {
    return false;
  }
  std::vector<std::string> words = {"/usr/bin/setpriv", "--reuid=" + std::to_string(kNobody),
                                    "--regid=" + std::to_string(kNobody), "--clear-groups",
                                    T2mfPath()};
  // Without arguments t2mf gives its usage and 2, if nobody may run it at all.
  if (RunProgram(words).status != 2) {
    return false;
  }
  words.insert(words.end(), arguments.begin(), arguments.end());
  result = RunProgram(words);
  return true;
}

TEST(T2mfOutputTest, PlainUserNeedsAWritableDirectoryAndKeepsTheMode) {
  ScratchDirectory dir;
  WriteFile(dir.Path("in.txt"), kText);
  WriteFile(dir.Path("mine.mid"), "old");
  chown(dir.Path("mine.mid").c_str(), kNobody, kNobody);
  chmod(dir.Path("mine.mid").c_str(), 0600);
  chmod(dir.Path("").c_str(), 0755);
  ProgramResult result;
  if (!RunT2mfAsNobody({dir.Path("in.txt"), dir.Path("out.mid")}, result)) {
    GTEST_SKIP() << "needs root, setpriv, and a build the user nobody can run";
  }
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.err, "t2mf: " + dir.Path("out.mid") + ": cannot create: Permission denied\n");
  EXPECT_EQ(dir.List(), (Names{"in.txt", "mine.mid"}));

  chmod(dir.Path("").c_str(), 0777);
  ASSERT_TRUE(RunT2mfAsNobody({dir.Path("in.txt"), dir.Path("mine.mid")}, result));
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(ReadFile(dir.Path("mine.mid")), ExpectedMidi());
  EXPECT_EQ(ModeOf(dir.Path("mine.mid")), S_IFREG | 0600);
  EXPECT_EQ(dir.List(), (Names{"in.txt", "mine.mid"}));
}

}  // namespace
}  // namespace t2mf_test

namespace t2mf_test {
namespace {

// An output that is the input, by any name, is refused before anything is
// read or written; so are two outputs on one file.
TEST(T2mfOutputTest, AnOutputThatIsTheInputIsRefusedAtOnce) {
  ScratchDirectory dir;
  WriteFile(dir.Path("in.txt"), kText);
  symlink("in.txt", dir.Path("link.mid").c_str());
  link(dir.Path("in.txt").c_str(), dir.Path("hard.mid").c_str());
  const struct {
    std::vector<std::string> args;
    std::string message;
  } cases[] = {
      {{dir.Path("in.txt"), dir.Path("in.txt")},
       "the MIDI file " + dir.Path("in.txt") + " would replace the event text " +
           dir.Path("in.txt")},
      {{dir.Path("in.txt"), dir.Path("link.mid")},
       "the MIDI file " + dir.Path("link.mid") + " would replace the event text " +
           dir.Path("in.txt")},
      {{dir.Path("in.txt"), dir.Path("out.mid"), "--roll", dir.Path("hard.mid")},
       "the piano roll " + dir.Path("hard.mid") + " would replace the event text " +
           dir.Path("in.txt")},
      {{dir.Path("in.txt"), "-", "--roll", "-"}, "the MIDI file and the piano roll are both -"},
      {{dir.Path("in.txt"), dir.Path("out.mid"), "--roll", dir.Path("./out.mid")},
       "the MIDI file and the piano roll are both " + dir.Path("./out.mid")},
      {{dir.Path("in.txt"), dir.Path("out\x1b[2J.mid"), "--roll", dir.Path("out\x1b[2J.mid")},
       "the MIDI file and the piano roll are both " + dir.Path("out\\x1b[2J.mid")},
  };
  for (const auto& c : cases) {
    const ProgramResult result = RunT2mf(c.args);
    EXPECT_EQ(result.status, 2);
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.err, "t2mf: " + c.message + "\n");
    EXPECT_EQ(ReadFile(dir.Path("in.txt")), kText);
    EXPECT_EQ(dir.List(), (Names{"hard.mid", "in.txt", "link.mid"}));
  }
  // Harmless devices may be shared.
  const ProgramResult nulls = RunT2mf({dir.Path("in.txt"), "/dev/null", "--roll", "/dev/null"});
  EXPECT_EQ(nulls.status, 0) << nulls.err;
}

// Control bytes of a file name never reach the terminal raw.
TEST(T2mfOutputTest, ControlBytesOfNamesAreShownEscaped) {
  ScratchDirectory dir;
  WriteFile(dir.Path("in.txt"), kText);
  const std::string name = dir.Path("a\nb\x1b]0;t\a.mid");
  const ProgramResult written = RunT2mf({dir.Path("in.txt"), name});
  EXPECT_EQ(written.status, 0) << written.err;
  EXPECT_EQ(written.out, dir.Path("a\\nb\\x1b]0;t\\x07.mid") + ": " + kSummary);
  const ProgramResult missing = RunT2mf({dir.Path("no\r.txt"), dir.Path("out.mid")});
  EXPECT_EQ(missing.err,
            "t2mf: " + dir.Path("no\\r.txt") + ": cannot open: No such file or directory\n");
}

}  // namespace
}  // namespace t2mf_test
