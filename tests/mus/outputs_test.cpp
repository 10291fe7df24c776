// mus on the command line with the outputs made from each MIDI file: the
// piano roll and the sound are t2mf's own for the same event text, --each
// puts them into folders, and a SoundFont that cannot be used stops the
// run before anything is written.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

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

// The small General MIDI SoundFont that scripts/install-deps installs.
const std::string kSoundFont = "/usr/share/sounds/sf2/TimGM6mb.sf2";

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

TEST_F(OutputsTest, NotationWarningsNameTheScoreLineAndAreNoFailure) {
  dir_.WriteFile("odd.mus", "1       120\r\n\r\nL04O4C\r\nL05O4D\r\nL04O4C###\r\nEND\r\n");
  const std::string odd = Path("odd.mus");
  const std::string warnings = "mus: " + odd + ":4: notation: length code 5 has no note value\n" +
                               "mus: " + odd +
                               ":5: notation: pitch C### has more than two accidentals one way; "
                               "written as D#4\n";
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

TEST_F(OutputsTest, CtrlCWhileRenderingEndsTheRunWithWholeFilesOnly) {
  // Ten minutes of quarter notes: a rendering that takes a while.
  std::string score = "1       120\r\n";
  for (int i = 0; i < 1200; ++i) score += "L04O4C\r\n";
  dir_.WriteFile("long.mus", score + "END\r\n");
  std::vector<std::string> args = {
      BuiltProgram("mus"),  "-q",          Path("long.mus"), "--wav",
      Path("long.wav"),     "--soundfont", kSoundFont,       "--musicxml",
      Path("long.musicxml")};
  StartedProgram mus(args);
  ASSERT_GE(mus.pid(), 0);
  // The rendering is under way once the sound's temporary file is there; a
  // fixed wait was too short when many tests under the sanitizers load the
  // machine.
  const auto rendering = [this] {
    for (const fs::directory_entry& entry : fs::directory_iterator(dir_.path())) {
      if (entry.path().filename().string().starts_with(".long.wav.")) return true;
    }
    return false;
  };
  for (int waited_ms = 0; waited_ms < 20000 && !rendering(); waited_ms += 10) {
    usleep(10 * 1000);
  }
  kill(mus.pid(), SIGINT);
  const ProgramResult interrupted = mus.Wait();
  ASSERT_EQ(interrupted.signal, 0);
  EXPECT_EQ(interrupted.status, 130);
  // The MIDI file and the sound, if it was made, are whole; nothing after
  // them is begun.
  EXPECT_TRUE(dir_.ReadFile("long.mid").ends_with(std::string("\xff\x2f\x00", 3)));
  if (dir_.Exists("long.wav")) {
    const std::string wav = dir_.ReadFile("long.wav");
    const auto byte = [&wav](size_t i) {
      return static_cast<size_t>(static_cast<uint8_t>(wav[i]));
    };
    EXPECT_EQ(byte(4) | byte(5) << 8 | byte(6) << 16 | byte(7) << 24, wav.size() - 8);
  }
  EXPECT_FALSE(dir_.Exists("long.musicxml"));
  for (const fs::directory_entry& entry : fs::directory_iterator(dir_.path())) {
    EXPECT_NE(entry.path().extension(), ".tmp") << entry.path();
  }
}

}  // namespace
}  // namespace mus
