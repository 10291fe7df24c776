// mus on the command line with the outputs made from each MIDI file: the
// piano roll and the sound are t2mf's own for the same event text, --each
// puts them into folders, and a SoundFont that cannot be used stops the
// run before anything is written.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <optional>
#include <thread>

#include "support/directory_events.h"
#include "support/file_contents.h"
#include "support/program_run.h"
#include "support/scratch_directory.h"

namespace fs = std::filesystem;

namespace mus {
namespace {

using test_support::BuiltProgram;
using test_support::ProgramResult;
using test_support::RunProgram;
using test_support::ScratchDirectory;
using test_support::StartedProgram;
using test_support::WaitForDirectory;

// The small General MIDI SoundFont that scripts/install-deps installs.
const std::string kSoundFont = "/usr/share/sounds/sf2/TimGM6mb.sf2";
constexpr int kNobody = 65534;

mode_t ModeOf(const std::string& path) {
  struct stat status = {};
  lstat(path.c_str(), &status);
  return status.st_mode;
}

// Whether `pid` runs still: neither gone nor ended and not yet waited for.
bool Running(pid_t pid) {
  std::string stat;
  try {
    stat = test_support::ReadFile("/proc/" + std::to_string(pid) + "/stat");
  } catch (const std::exception&) {
    return false;
  }
  const size_t state = stat.rfind(')') + 2;
  return state < stat.size() && stat[state] != 'Z';
}

// The names in `folder`, sorted.
std::vector<std::string> Entries(const std::string& folder) {
  std::vector<std::string> names;
  for (const fs::directory_entry& entry : fs::directory_iterator(folder)) {
    names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

// Reads what a program writes into the FIFO at `path` until its end: the
// reader is there before the program opens the FIFO, and reads as it comes.
class FifoReader {
 public:
  explicit FifoReader(const std::string& path)
      : path_(path), fd_(open(path.c_str(), O_RDONLY | O_NONBLOCK)), thread_([this] { Read(); }) {}
  // Once the program has ended: the bytes it wrote.
  std::string Finish() {
    // A writer that comes and goes wakes a reader whose program never opened the FIFO.
    close(open(path_.c_str(), O_WRONLY | O_NONBLOCK));
    thread_.join();
    close(fd_);
    return bytes_;
  }

 private:
  void Read() {
    char block[65536];
    for (;;) {
      struct pollfd wait = {fd_, POLLIN, 0};
      poll(&wait, 1, -1);
      const ssize_t count = read(fd_, block, sizeof block);
      if (count == 0) return;
      if (count > 0) bytes_.append(block, static_cast<size_t>(count));
    }
  }

  std::string path_;
  int fd_;
  std::string bytes_;
  std::thread thread_;
};

// A device at `path`: made as root, else a link to the machine's own.
void MakeDevice(const std::string& path, unsigned minor, const char* machine_device) {
  if (getuid() != 0 || mknod(path.c_str(), S_IFCHR | 0666, makedev(1, minor)) != 0) {
    ASSERT_EQ(symlink(machine_device, path.c_str()), 0);
  }
}

// The words that run `program` as the user nobody, or none where it cannot
// be run so (not root, no setpriv, a build nobody may not run).
std::vector<std::string> AsNobody(const std::string& program) {
  if (getuid() != 0 || access("/usr/bin/setpriv", X_OK) != 0) return {};
  std::vector<std::string> words = {"/usr/bin/setpriv", "--reuid=" + std::to_string(kNobody),
                                    "--regid=" + std::to_string(kNobody), "--clear-groups",
                                    program};
  std::vector<std::string> version = words;
  version.push_back("--version");
  return RunProgram(version).status == 0 ? words : std::vector<std::string>();
}

class OutputsTest : public ::testing::Test {
 protected:
  OutputsTest() { fs::copy(std::string(MUS_EXAMPLES_DIR) + "/MELDAK", dir_.path() + "/scores"); }

  std::string Path(const std::string& relative) const { return dir_.path() + "/" + relative; }

  ProgramResult Mus(std::vector<std::string> args) const {
    args.insert(args.begin(), BuiltProgram("mus"));
    return RunProgram(args, "", {{"MUS_SOUNDFONT", ""}});
  }

  ScratchDirectory dir_;
};

// Every kind of output of both programs, written to what may stand at its
// path: the same rules for all. A failed write leaves the folder as it was.
TEST_F(OutputsTest, EveryOutputOfBothProgramsFollowsTheSameRules) {
  const struct Kind {
    const char* program;
    const char* option;  // "" for t2mf's MIDI file
    const char* start;   // what the file starts with
  } kinds[] = {
      {"mus", "-o", "MThd"},       {"mus", "--events", "MFile"},   {"mus", "--roll", "<?xml"},
      {"mus", "--wav", "RIFF"},    {"mus", "--musicxml", "<?xml"}, {"t2mf", "", "MThd"},
      {"t2mf", "--roll", "<?xml"}, {"t2mf", "--wav", "RIFF"},
  };
  const struct Situation {
    const char* name;
    const char* error;  // empty: written
  } situations[] = {
      {"new", ""},
      {"regular", ""},
      {"link", ""},
      {"link to nothing", ": not writing through a symbolic link to nothing"},
      {"fifo", ""},
      {"device", ""},
      {"-", ""},
      {"full disk", ": disk full"},
      {"read-only folder", "Permission denied"},
  };
  dir_.WriteFile("a.mus", "1       120\r\nL04O4C\r\nEND\r\n");
  ASSERT_EQ(Mus({Path("a.mus"), "-q", "-o", Path("a.mid"), "--events", Path("a.txt")}).status, 0);
  chmod(dir_.path().c_str(), 0755);
  umask(022);
  for (const Kind& kind : kinds) {
    for (const Situation& situation : situations) {
      const std::string name = situation.name;
      SCOPED_TRACE(std::string(kind.program) + " " + kind.option + " " + name);
      const std::vector<std::string> nobody = AsNobody(BuiltProgram(kind.program));
      if (name == "read-only folder" && nobody.empty()) continue;
      ScratchDirectory dir;
      chmod(dir.path().c_str(), 0777);
      dir.MakeDirectory("ro");
      chmod(dir.Path("ro").c_str(), 0755);
      std::string target = dir.Path("ro/out");
      if (name == "regular" || name == "read-only folder") {
        dir.WriteFile("ro/out", "old");
        chmod(target.c_str(), 0640);
      }
      if (name == "link" || name == "link to nothing") {
        if (name == "link") dir.WriteFile("ro/real", "old");
        chmod(dir.Path("ro/real").c_str(), 0600);
        ASSERT_EQ(symlink("real", target.c_str()), 0);
      }
      if (name == "fifo") {
        ASSERT_EQ(mkfifo(target.c_str(), 0600), 0);
      }
      if (name == "device") MakeDevice(target, 3, "/dev/null");
      if (name == "full disk") MakeDevice(target, 7, "/dev/full");
      if (name == "-") target = "-";
      const std::vector<std::string> before = Entries(dir.Path("ro"));
      std::vector<std::string> args = name == "read-only folder"
                                          ? nobody
                                          : std::vector<std::string>{BuiltProgram(kind.program)};
      const std::string midi =
          std::string(kind.option) == "-o" || *kind.option == '\0' ? target : dir.Path("a.mid");
      if (std::string(kind.program) == "mus") {
        args.insert(args.end(), {Path("a.mus"), "-o", midi});
      } else {
        args.insert(args.end(), {Path("a.txt"), midi});
      }
      if (std::string(kind.option) != "-o" && *kind.option != '\0') {
        args.insert(args.end(), {kind.option, target});
      }
      args.insert(args.end(), {"--soundfont", kSoundFont});
      std::optional<FifoReader> reader;
      if (name == "fifo") reader.emplace(target);
      const ProgramResult run = RunProgram(args, "", {{"MUS_SOUNDFONT", ""}});
      const std::string fifo_bytes = reader ? reader->Finish() : "";
      if (*situation.error != '\0') {
        EXPECT_EQ(run.status, 1);
        EXPECT_NE(run.err.find(situation.error), std::string::npos) << run.err;
        EXPECT_FALSE(dir.Exists("ro/real"));
        if (name == "read-only folder") {
          EXPECT_EQ(dir.ReadFile("ro/out"), "old");
        }
        EXPECT_EQ(Entries(dir.Path("ro")), before);
        continue;
      }
      EXPECT_EQ(run.status, 0) << run.err;
      std::string written;
      if (name == "new" || name == "regular") written = dir.ReadFile("ro/out");
      if (name == "link") written = dir.ReadFile("ro/real");
      if (name == "fifo") written = fifo_bytes;
      if (name == "-") written = run.out;
      if (name != "device") {
        EXPECT_EQ(written.rfind(kind.start, 0), 0u) << written.substr(0, 20);
      }
      // The summary keeps out of standard output when an output is there.
      if (name == "-") {
        EXPECT_NE(run.err.find(" 1 note"), std::string::npos) << run.err;
      }
      const mode_t modes[] = {S_IFREG | 0644, S_IFREG | 0640};
      if (name == "new" || name == "regular") {
        EXPECT_EQ(ModeOf(dir.Path("ro/out")), modes[name == "regular"]);
      }
      if (name == "link") {
        EXPECT_TRUE(S_ISLNK(ModeOf(dir.Path("ro/out"))));
        EXPECT_EQ(ModeOf(dir.Path("ro/real")), S_IFREG | 0600);
      }
      if (name == "fifo") {
        EXPECT_TRUE(S_ISFIFO(ModeOf(dir.Path("ro/out"))));
      }
      for (const fs::directory_entry& entry : fs::recursive_directory_iterator(dir.path())) {
        EXPECT_NE(entry.path().extension(), ".tmp") << entry.path();
      }
    }
  }
}

TEST_F(OutputsTest, PictureAndSoundAreThoseT2mfMakesOfTheSameEventText) {
  dir_.MakeDirectory("mus");
  dir_.MakeDirectory("t2mf");
  ProgramResult run =
      Mus({Path("scores/TUNE.MUS"), "-p", "40", Path("scores/BASS.MUS"), "-o", Path("mus/song.mid"),
           "--events", Path("song.txt"), "--roll", Path("mus/song.svg"), "--wav",
           Path("mus/song.wav"), "--soundfont", kSoundFont});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.err, "");
  ProgramResult t2mf =
      RunProgram({BuiltProgram("t2mf"), Path("song.txt"), Path("t2mf/song.mid"), "--roll",
                  Path("t2mf/song.svg"), "--wav", Path("t2mf/song.wav"), "--soundfont", kSoundFont},
                 "");
  ASSERT_EQ(t2mf.status, 0) << t2mf.err;
  for (const char* file : {"song.mid", "song.svg", "song.wav"}) {
    SCOPED_TRACE(file);
    std::string ours = dir_.ReadFile(std::string("mus/") + file);
    EXPECT_GT(ours.size(), 100u);
    EXPECT_TRUE(ours == dir_.ReadFile(std::string("t2mf/") + file));
  }
}

TEST_F(OutputsTest, EachWritesIntoFoldersUnderTheMidiNames) {
  dir_.MakeDirectory("midi");
  dir_.MakeDirectory("rolls");
  dir_.MakeDirectory("sounds");
  ProgramResult run =
      Mus({"--each", "-q", "-d", Path("midi"), "--roll", Path("rolls"), "--wav", Path("sounds"),
           "--soundfont", kSoundFont, Path("scores/TUNE.MUS"), Path("scores/BASS.MUS")});
  ASSERT_EQ(run.status, 0) << run.err;
  for (const char* name : {"TUNE", "BASS"}) {
    SCOPED_TRACE(name);
    // The same as one piece of that score alone, whose MIDI file has the same name.
    dir_.MakeDirectory(std::string("alone") + name);
    const std::string alone = Path(std::string("alone") + name + "/" + name);
    ProgramResult one =
        Mus({"-q", Path(std::string("scores/") + name + ".MUS"), "-o", alone + ".mid", "--roll",
             alone + ".svg", "--wav", alone + ".wav", "--soundfont", kSoundFont});
    ASSERT_EQ(one.status, 0) << one.err;
    EXPECT_TRUE(dir_.ReadFile(std::string("rolls/") + name + ".svg") ==
                dir_.ReadFile(std::string("alone") + name + "/" + name + ".svg"));
    EXPECT_TRUE(dir_.ReadFile(std::string("sounds/") + name + ".wav") ==
                dir_.ReadFile(std::string("alone") + name + "/" + name + ".wav"));
  }
}

TEST_F(OutputsTest, EachRefusesAMissingFolderBeforeAnyWork) {
  for (const char* option : {"--roll", "--audio", "--musicxml"}) {
    SCOPED_TRACE(option);
    ProgramResult run = Mus({"--each", option, Path("none"), Path("scores/TUNE.MUS")});
    EXPECT_EQ(run.status, 2);
    EXPECT_NE(run.err.find(std::string("option ") + option + ": with --each, an existing folder"),
              std::string::npos)
        << run.err;
    EXPECT_FALSE(dir_.Exists("scores/TUNE.mid"));
  }
}

TEST_F(OutputsTest, AnUnusableSoundFontStopsTheRunWithNothingWritten) {
  dir_.WriteFile("notes.txt", "not a SoundFont at all\n");
  dir_.MakeDirectory("folder.sf2");
  // A FIFO is refused at once, as a score would be, never opened to wait.
  ASSERT_EQ(mkfifo(Path("fifo.sf2").c_str(), 0600), 0);
  struct Case {
    std::string soundfont;
    std::string reason;
  } cases[] = {
      {Path("missing.sf2"), "cannot read SoundFont: No such file or directory"},
      {Path("folder.sf2"), "cannot read SoundFont: Is a directory"},
      {Path("notes.txt"), "not a SoundFont"},
      {Path("fifo.sf2"), "cannot read SoundFont: not a regular file"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.soundfont);
    for (bool each : {false, true}) {
      std::vector<std::string> args = {"--roll",
                                       Path(each ? "." : "song.svg"),
                                       "--wav",
                                       Path(each ? "." : "song.wav"),
                                       "--soundfont",
                                       c.soundfont,
                                       Path("scores/TUNE.MUS")};
      if (each) args.insert(args.begin(), "--each");
      ProgramResult run = Mus(args);
      EXPECT_EQ(run.status, 1);
      EXPECT_EQ(run.out, "");
      // A SoundFont the user named gets no hint to install the default one.
      EXPECT_EQ(run.err, "mus: " + c.soundfont + ": " + c.reason + "\n");
      EXPECT_FALSE(dir_.Exists("scores/TUNE.mid"));
      EXPECT_FALSE(dir_.Exists("song.svg") || dir_.Exists("TUNE.svg"));
    }
  }
  // $MUS_SOUNDFONT is the SoundFont when no --soundfont is given.
  ProgramResult by_variable =
      RunProgram({BuiltProgram("mus"), Path("scores/TUNE.MUS"), "--wav", Path("song.wav")}, "",
                 {{"MUS_SOUNDFONT", Path("notes.txt")}});
  EXPECT_EQ(by_variable.status, 1);
  EXPECT_EQ(by_variable.err, "mus: " + Path("notes.txt") + ": not a SoundFont\n");
}

// A FIFO as the SoundFont would be waited on for ever: refused at once, by
// both programs. The time limit only ends a run that does wait.
TEST_F(OutputsTest, ASoundFontThatIsNoRegularFileIsRefusedAtOnce) {
  ASSERT_EQ(mkfifo(Path("font.sf2").c_str(), 0600), 0);
  ASSERT_EQ(Mus({Path("scores/TUNE.MUS"), "-q", "--events", Path("tune.txt")}).status, 0);
  const std::vector<std::string> runs[] = {
      {"mus", Path("scores/TUNE.MUS"), "-o", Path("tune.mid")},
      {"t2mf", Path("tune.txt"), Path("tune.mid")},
  };
  for (const std::vector<std::string>& words : runs) {
    SCOPED_TRACE(words[0]);
    std::vector<std::string> args = {"/usr/bin/timeout", "20", BuiltProgram(words[0])};
    args.insert(args.end(), words.begin() + 1, words.end());
    args.insert(args.end(), {"--wav", Path("tune.wav"), "--soundfont", Path("font.sf2")});
    const ProgramResult run = RunProgram(args);
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err,
              words[0] + ": " + Path("font.sf2") + ": cannot read SoundFont: not a regular file\n");
    EXPECT_FALSE(dir_.Exists("tune.wav"));
  }
}

TEST_F(OutputsTest, NotationWarningsNameTheScoreLineAndAreNoFailure) {
  dir_.WriteFile("odd.mus", "1       120\r\n\r\nL04O4C\r\nL17O4D\r\nL04O4C###\r\nEND\r\n");
  const std::string odd = Path("odd.mus");
  const std::string warnings = "mus: " + odd +
                               ":4: notation: length code 17 lasts 28.235 ticks at note unit 120; "
                               "the MIDI file rounds it to whole ticks, the notation keeps the "
                               "written value\n" +
                               "mus: " + odd + ":4: notation: length code 17 has no note value\n" +
                               "mus: " + odd +
                               ":5: notation: pitch C### has more than two accidentals one way; "
                               "written as Eb4\n";
  ProgramResult one = Mus({odd, "--musicxml", Path("odd.musicxml")});
  EXPECT_EQ(one.status, 0);
  EXPECT_EQ(one.err, warnings);
  EXPECT_TRUE(dir_.Exists("odd.mid") && dir_.Exists("odd.musicxml"));
  dir_.MakeDirectory("notation");
  ProgramResult each = Mus({"--each", "--musicxml", Path("notation"), odd});
  EXPECT_EQ(each.status, 0);
  EXPECT_EQ(each.err, warnings);
  EXPECT_NE(each.out.find("1 converted, 0 failed"), std::string::npos) << each.out;
  EXPECT_TRUE(dir_.Exists("notation/odd.musicxml"));
  // -q leaves nothing but errors, and a warning is none.
  ProgramResult quiet = Mus({"-q", odd, "--musicxml", Path("odd.musicxml")});
  EXPECT_EQ(quiet.status, 0);
  EXPECT_EQ(quiet.err, "");
}

TEST_F(OutputsTest, CtrlCWhileRenderingEndsTheRunAtOnceAndKeepsTheOlderSound) {
  // Ten minutes of quarter notes: a rendering that takes a while.
  std::string score = "1       120\r\n";
  for (int i = 0; i < 1200; ++i) score += "L04O4C\r\n";
  dir_.WriteFile("long.mus", score + "END\r\n");
  // An older sound, replaced through a temporary name that shows the render under way.
  dir_.WriteFile("long.wav", "old");
  std::vector<std::string> args = {
      BuiltProgram("mus"),  "-q",          Path("long.mus"), "--wav",
      Path("long.wav"),     "--soundfont", kSoundFont,       "--musicxml",
      Path("long.musicxml")};
  StartedProgram mus(args);
  ASSERT_GE(mus.pid(), 0);
  // The rendering is under way once the older sound's temporary file
  // stands beside it.
  const auto rendering = [this] {
    for (const std::string& name : dir_.List()) {
      if (name.ends_with(".tmp")) return true;
    }
    return false;
  };
  ASSERT_TRUE(WaitForDirectory(dir_.path(), rendering));
  const auto signalled = std::chrono::steady_clock::now();
  kill(mus.pid(), SIGINT);
  const ProgramResult interrupted = mus.Wait();
  // A generous bound for a busy machine; the handler ends the run at once.
  EXPECT_LT(std::chrono::steady_clock::now() - signalled, std::chrono::seconds(5));
  ASSERT_EQ(interrupted.signal, 0);
  EXPECT_EQ(interrupted.status, 130);
  // The MIDI file is whole, the older sound as it was; nothing after it is begun.
  EXPECT_TRUE(dir_.ReadFile("long.mid").ends_with(std::string("\xff\x2f\x00", 3)));
  EXPECT_EQ(dir_.ReadFile("long.wav"), "old");
  EXPECT_FALSE(dir_.Exists("long.musicxml"));
  for (const fs::directory_entry& entry : fs::directory_iterator(dir_.path())) {
    EXPECT_NE(entry.path().extension(), ".tmp") << entry.path();
  }
}

}  // namespace
}  // namespace mus

namespace mus {
namespace {

// A batch of `count` small scores s0.mus, s1.mus, ... in `dir`; their names.
std::vector<std::string> WriteScores(const ScratchDirectory& dir, int count) {
  std::string score = "1       120\r\n";
  for (int i = 0; i < 20; ++i) score += "L16O4C\r\nL16O4E\r\n";
  score += "END\r\n";
  std::vector<std::string> paths;
  for (int i = 0; i < count; ++i) {
    const std::string name = "s" + std::to_string(i) + ".mus";
    dir.WriteFile("scores/" + name, score);
    paths.push_back(dir.Path("scores/" + name));
  }
  return paths;
}

// Every MIDI file in `folder` is whole or "old", and no temporary file is left.
void ExpectOnlyWholeFiles(const std::string& folder) {
  for (const fs::directory_entry& entry : fs::directory_iterator(folder)) {
    EXPECT_NE(entry.path().extension(), ".tmp") << entry.path();
    if (entry.path().extension() != ".mid") continue;
    const std::string bytes = test_support::ReadFile(entry.path().string());
    EXPECT_TRUE(bytes == "old" || bytes.ends_with(std::string("\xff\x2f\x00", 3))) << entry.path();
  }
}

bool UnderSanitizers() {
#if defined(__SANITIZE_ADDRESS__)
  return true;
#else
  return false;
#endif
}

// A closed standard output ends the batch like a signal; with SIGPIPE
// ignored, it is a write error told at the end.
TEST(BatchTest, ClosedStandardOutputEndsTheBatchWithNothingPartialLeft) {
  const struct {
    const char* shell;
    const char* err;
  } cases[] = {
      {"\"$0\" \"$@\" | head -1 >/dev/null; echo ${PIPESTATUS[0]} >&2", "141\n"},
      {"trap '' PIPE; \"$0\" \"$@\" | head -1 >/dev/null; echo ${PIPESTATUS[0]} >&2",
       "mus: standard output: cannot write: Broken pipe\n1\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.shell);
    ScratchDirectory dir;
    dir.MakeDirectory("out");
    std::vector<std::string> args = {"/bin/bash", "-c", c.shell,        BuiltProgram("mus"),
                                     "--each",    "-d", dir.Path("out")};
    // More summary lines than a pipe holds, so mus meets the closed pipe.
    for (const std::string& score : WriteScores(dir, 3000)) args.push_back(score);
    const ProgramResult run = RunProgram(args);
    EXPECT_EQ(run.err, c.err);
    ExpectOnlyWholeFiles(dir.Path("out"));
  }
}

TEST(BatchTest, SignalDuringABatchOnManyThreadsLeavesNoTemporaryFile) {
  for (int signal_number : {SIGINT, SIGTERM, SIGHUP}) {
    SCOPED_TRACE(signal_number);
    ScratchDirectory dir;
    dir.MakeDirectory("out");
    std::vector<std::string> args = {BuiltProgram("mus"), "--each", "-q", "-j", "16", "-d",
                                     dir.Path("out")};
    for (const std::string& score : WriteScores(dir, 2000)) {
      args.push_back(score);
      // Older files are replaced through temporary names.
      dir.WriteFile("out/" + fs::path(score).stem().string() + ".mid", "old");
    }
    StartedProgram mus(args);
    bool busy = false;
    while (!busy && Running(mus.pid())) {
      for (const fs::directory_entry& entry : fs::directory_iterator(dir.Path("out"))) {
        busy = busy || entry.path().extension() == ".tmp";
      }
      if (!busy) std::this_thread::yield();
    }
    kill(mus.pid(), signal_number);
    const ProgramResult run = mus.Wait();
    EXPECT_TRUE(busy) << "the batch ended before a temporary file was seen";
    EXPECT_EQ(run.status, 128 + signal_number) << run.err;
    ExpectOnlyWholeFiles(dir.Path("out"));
  }
}

// A plan of thousands of pieces looks its paths up on several threads; a
// clash among them is refused as among a few, before anything is written.
TEST(BatchTest, ClashesAreRefusedAlikeAmongFewAndThousandsOfScores) {
  for (int count : {3, 2500}) {
    for (bool score_as_output : {true, false}) {
      SCOPED_TRACE(testing::Message() << count << " scores, score as output " << score_as_output);
      ScratchDirectory dir;
      dir.MakeDirectory("out");
      std::vector<std::string> scores = WriteScores(dir, count);
      // The clash comes last, so every other path is looked up first.
      std::string message;
      if (score_as_output) {
        dir.WriteFile("out/q.mid", test_support::ReadFile(scores[0]));
        scores.push_back(dir.Path("out/q.mid"));
        message = dir.Path("out/q.mid") + " would replace the score file " + dir.Path("out/q.mid");
      } else {
        dir.WriteFile("other/s1.mus", test_support::ReadFile(scores[1]));
        scores.push_back(dir.Path("other/s1.mus"));
        message = scores[1] + " and " + dir.Path("other/s1.mus") + " would both write " +
                  dir.Path("out/s1.mid");
      }
      std::vector<std::string> args = {BuiltProgram("mus"), "--each", "-q", "-d", dir.Path("out")};
      args.insert(args.end(), scores.begin(), scores.end());
      const ProgramResult run = RunProgram(args);
      EXPECT_EQ(run.status, 2);
      EXPECT_TRUE(run.err.starts_with("mus: " + message + "\n")) << run.err;
      size_t written = 0;
      for (const fs::directory_entry& entry : fs::directory_iterator(dir.Path("out"))) {
        written += entry.path().filename() != "q.mid";
      }
      EXPECT_EQ(written, 0u);
    }
  }
}

// Too few descriptors or too little memory for the threads asked for: the
// batch goes on with fewer workers, and every score is converted.
TEST(BatchTest, ResourceLimitsGiveFewerWorkersNotFailures) {
  if (UnderSanitizers()) GTEST_SKIP() << "the sanitizers' runtime needs memory and descriptors";
  ScratchDirectory dir;
  dir.MakeDirectory("out");
  const std::vector<std::string> scores = WriteScores(dir, 600);
  for (const char* limit : {"--nofile=64", "--as=500000000"}) {
    SCOPED_TRACE(limit);
    std::vector<std::string> args = {
        "/usr/bin/prlimit", limit, BuiltProgram("mus"), "--each", "-q", "-j", "1024", "-d",
        dir.Path("out")};
    args.insert(args.end(), scores.begin(), scores.end());
    const ProgramResult run = RunProgram(args);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out + run.err, "");
    EXPECT_EQ(Entries(dir.Path("out")).size(), scores.size());
    ExpectOnlyWholeFiles(dir.Path("out"));
  }
}

}  // namespace
}  // namespace mus
