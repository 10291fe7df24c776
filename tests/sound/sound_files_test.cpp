// The sound files of both programs: every type reads back in sox and
// ffprobe as stereo at its rate, as long as the piece and its last notes'
// release; an unknown type stops the run before any work; one voice and
// nineteen at full volume come out equally loud and never clip; Ctrl+C
// during a long render of any type ends the run soon, leaving the older
// file as it was and nothing partial, as does a closed standard output;
// installed, both programs find the sound program beside them.
#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "sound_check.h"
#include "support/program_run.h"
#include "support/scratch_directory.h"

namespace sound_test {
namespace {

namespace fs = std::filesystem;
using test_support::BuiltProgram;
using test_support::ProgramResult;
using test_support::RunProgram;
using test_support::ScratchDirectory;
using test_support::StartedProgram;

const std::string kExamples = MUS_EXAMPLES_DIR;
// The example's length by its summary, "0:08".
constexpr double kExampleSeconds = 8;
// What a render adds: the last notes' release, at most two seconds, and
// an MP3 encoder's padding.
constexpr double kMostTail = 2.1;

ProgramResult Mus(std::vector<std::string> arguments) {
  arguments.insert(arguments.begin(), BuiltProgram("mus"));
  arguments.insert(arguments.end(), {"--soundfont", kSoundFont});
  return RunProgram(arguments);
}

struct TypeCase {
  const char* type;
  const char* codec;
  const char* sample_rate;
};
constexpr TypeCase kTypes[] = {{"wav", "pcm_s16le", "44100"},
                               {"flac", "flac", "44100"},
                               {"ogg", "vorbis", "44100"},
                               {"opus", "opus", "48000"},
                               {"mp3", "mp3", "44100"}};

void ExpectTheExample(const std::string& path, const TypeCase& c) {
  std::map<std::string, std::string> probe = Probe(path);
  EXPECT_EQ(probe["codec_name"], c.codec);
  EXPECT_EQ(probe["sample_rate"], c.sample_rate);
  EXPECT_EQ(probe["channels"], "2");
  const double seconds = std::strtod(probe["duration"].c_str(), nullptr);
  EXPECT_GE(seconds, kExampleSeconds);
  EXPECT_LE(seconds, kExampleSeconds + kMostTail);
  // Debian's sox has no Opus reader.
  if (std::string(c.type) == "opus") return;
  std::map<std::string, double> stat = SoxStat(path);
  EXPECT_NEAR(stat["Length (seconds)"], seconds, 0.1);
  EXPECT_GT(stat["RMS     amplitude"], 0.01);
  EXPECT_LT(stat["Maximum amplitude"], 0.95);
}

TEST(SoundFilesTest, EveryTypeOfBothProgramsReadsBackAsTheStereoPiece) {
  ScratchDirectory dir;
  ASSERT_EQ(Mus({kExamples + "/MELDAK/TUNE.MUS", kExamples + "/MELDAK/BASS.MUS", "-o",
                 dir.Path("tune.mid"), "--events", dir.Path("tune.txt"), "-q"})
                .status,
            0);
  for (const TypeCase& c : kTypes) {
    SCOPED_TRACE(c.type);
    const std::string by_mus = dir.Path(std::string("mus.") + c.type);
    const ProgramResult mus = Mus({kExamples + "/MELDAK/TUNE.MUS", kExamples + "/MELDAK/BASS.MUS",
                                   "-o", dir.Path("mus.mid"), "--audio", by_mus});
    ASSERT_EQ(mus.status, 0) << mus.err;
    EXPECT_EQ(mus.err, "");
    ExpectTheExample(by_mus, c);
    const std::string by_t2mf = dir.Path(std::string("t2mf.") + c.type);
    const ProgramResult t2mf =
        RunProgram({BuiltProgram("t2mf"), dir.Path("tune.txt"), dir.Path("t2mf.mid"), "--audio",
                    by_t2mf, "--soundfont", kSoundFont});
    ASSERT_EQ(t2mf.status, 0) << t2mf.err;
    ExpectTheExample(by_t2mf, c);
  }
}

// "-" is standard output, of --audio-type's type, and the summary then
// keeps to standard error; --each names its files after that type.
TEST(SoundFilesTest, StandardOutputAndFoldersTakeTheNamedType) {
  ScratchDirectory dir;
  const std::string tune = kExamples + "/MELDAK/TUNE.MUS";
  const ProgramResult mus =
      Mus({tune, "-o", dir.Path("tune.mid"), "--audio", "-", "--audio-type", "flac"});
  ASSERT_EQ(mus.status, 0) << mus.err;
  EXPECT_EQ(mus.out.substr(0, 4), "fLaC");
  EXPECT_EQ(mus.err.rfind(dir.Path("tune.mid") + ": 2 tracks", 0), 0u) << mus.err;
  ASSERT_EQ(RunProgram({BuiltProgram("mus"), "-q", tune, "-o", dir.Path("t.mid"), "--events",
                        dir.Path("t.txt")})
                .status,
            0);
  const ProgramResult t2mf =
      RunProgram({BuiltProgram("t2mf"), dir.Path("t.txt"), dir.Path("t2.mid"), "--audio", "-",
                  "--audio-type=ogg", "--soundfont", kSoundFont});
  ASSERT_EQ(t2mf.status, 0) << t2mf.err;
  EXPECT_EQ(t2mf.out.substr(0, 4), "OggS");
  EXPECT_EQ(t2mf.err.rfind(dir.Path("t2.mid") + ": 2 tracks", 0), 0u) << t2mf.err;
  dir.MakeDirectory("sounds");
  const ProgramResult each = Mus({"--each", "-q", "-d", dir.path(), "--audio", dir.Path("sounds"),
                                  "--audio-type", "mp3", tune});
  ASSERT_EQ(each.status, 0) << each.err;
  EXPECT_EQ(Probe(dir.Path("sounds/TUNE.mp3"))["codec_name"], "mp3");
}

TEST(SoundFilesTest, AnUnknownTypeStopsEitherProgramBeforeAnyWork) {
  ScratchDirectory dir;
  dir.WriteFile("t.txt", "MFile 1 1 96\nMTrk\n0 Meta TrkEnd\nTrkEnd\n");
  const std::string tune = kExamples + "/MELDAK/TUNE.MUS";
  const struct {
    std::vector<std::string> arguments;
    std::string message;
  } kCases[] = {
      {{BuiltProgram("mus"), tune, "-o", dir.Path("a.mid"), "--audio", dir.Path("a.aiff")},
       "mus: option --audio: " + dir.Path("a.aiff") +
           " ends in no sound type (wav, flac, ogg, opus, mp3)\n"},
      {{BuiltProgram("mus"), tune, "-o", dir.Path("a.mid"), "--audio", "-", "--audio-type", "au"},
       "mus: option --audio-type: a sound type (wav, flac, ogg, opus, mp3), not 'au'\n"},
      {{BuiltProgram("mus"), tune, "-o", dir.Path("a.mid"), "--gain", "+3 dB"},
       "mus: option --gain: decibels from -60 to 60, not '+3 dB'\n"},
      {{BuiltProgram("t2mf"), dir.Path("t.txt"), dir.Path("a.mid"), "--audio", dir.Path("a.wv")},
       "t2mf: option --audio: " + dir.Path("a.wv") +
           " ends in no sound type (wav, flac, ogg, opus, mp3)\n"},
      {{BuiltProgram("t2mf"), dir.Path("t.txt"), dir.Path("a.mid"), "--gain=99"},
       "t2mf: option --gain: decibels from -60 to 60, not '99'\n"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.message);
    const ProgramResult result = RunProgram(c.arguments);
    EXPECT_EQ(result.status, 2);
    EXPECT_EQ(result.err.substr(0, c.message.size()), c.message);
    EXPECT_EQ(dir.List(), std::vector<std::string>{"t.txt"});
  }
}

// Nineteen voices of an organ or of strings at full volume, each holding
// its own note of a chord, against one of them alone.
TEST(SoundFilesTest, OneVoiceAndNineteenAreAsLoudAndNeverClip) {
  ScratchDirectory dir;
  const char* const kNotes[] = {"C", "E", "G", "B", "D", "F", "A"};
  std::vector<std::string> scores;
  for (int voice = 0; voice < 19; ++voice) {
    std::string score = "1       120\r\n";
    for (int bar = 0; bar < 6; ++bar) {
      score += "L02O" + std::to_string(2 + voice / 5) + kNotes[voice % 7] + "\r\n";
    }
    scores.push_back("V" + std::to_string(voice) + ".MUS");
    dir.WriteFile(scores.back(), score + "END\r\n");
  }
  for (const char* program : {"19", "48"}) {  // church organ, string ensemble
    SCOPED_TRACE(program);
    std::vector<std::string> all = {"-o", dir.Path("all.mid"), "--audio", dir.Path("all.wav")};
    for (int voice = 0; voice < 19; ++voice) {
      // Channel 10 is the drums'.
      const int channel = voice % 16 + 1 == 10 ? 11 : voice % 16 + 1;
      all.insert(all.end(), {"-c", std::to_string(channel), "-p", program, "-v", "127",
                             dir.Path(scores[static_cast<size_t>(voice)])});
    }
    ASSERT_EQ(Mus(all).status, 0);
    ASSERT_EQ(Mus({"-p", program, "-v", "127", dir.Path(scores[0]), "-o", dir.Path("one.mid"),
                   "--audio", dir.Path("one.wav")})
                  .status,
              0);
    const Loudness nineteen = MeasureLoudness(dir.Path("all.wav"));
    const Loudness one = MeasureLoudness(dir.Path("one.wav"));
    EXPECT_NEAR(nineteen.integrated_lufs, -16, 1);
    EXPECT_NEAR(one.integrated_lufs, nineteen.integrated_lufs, 6);
    for (const Loudness& loudness : {nineteen, one}) EXPECT_LE(loudness.true_peak_db, -1);
    EXPECT_LT(SoxStat(dir.Path("all.wav"))["Maximum amplitude"], 0.9);
  }
}

// An hour of music renders for a while; Ctrl+C comes once the sound's
// temporary file is there.
TEST(SoundFilesTest, CtrlCDuringARenderOfAnyTypeKeepsTheOlderFile) {
  ScratchDirectory dir;
  std::string score = "1       120\r\nL04O4C\r\n";
  for (int bar = 0; bar < 1800; ++bar) score += "P01\r\n";
  dir.WriteFile("long.mus", score + "END\r\n");
  for (const TypeCase& c : kTypes) {
    SCOPED_TRACE(c.type);
    const std::string sound = std::string("long.") + c.type;
    dir.WriteFile(sound, "older");
    StartedProgram mus({BuiltProgram("mus"), "-q", dir.Path("long.mus"), "--audio", dir.Path(sound),
                        "--soundfont", kSoundFont});
    ASSERT_TRUE(AwaitEntry(dir.path(), "." + sound + ".", 60)) << "no temporary file";
    const auto signalled = std::chrono::steady_clock::now();
    kill(mus.pid(), SIGINT);
    const ProgramResult result = mus.Wait();
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - signalled;
    EXPECT_EQ(result.status, 130);
    // The aim is 0.5 s; the limit leaves room for a machine busy with builds.
    EXPECT_LT(took.count(), 2.0);
    EXPECT_EQ(dir.ReadFile(sound), "older");
    std::vector<std::string> expected = {"long.mid", "long.mus", sound};
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(dir.List(), expected);
    fs::remove(dir.Path(sound));
  }
}

// A reader of the sound on standard output that goes away ends the run as
// a closed standard output ends it; with SIGPIPE ignored, it is a write
// error. The example's sound is more than a pipe holds.
TEST(SoundFilesTest, AClosedStandardOutputEndsTheRunAsItDoesForAnyOutput) {
  const struct {
    const char* shell;
    const char* err;
  } cases[] = {
      {"\"$0\" \"$@\" | head -c 100 >/dev/null; echo ${PIPESTATUS[0]} >&2", "141\n"},
      {"trap '' PIPE; \"$0\" \"$@\" | head -c 100 >/dev/null; echo ${PIPESTATUS[0]} >&2",
       "mus: -: cannot write: Broken pipe\n1\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.shell);
    ScratchDirectory dir;
    const ProgramResult run = RunProgram({"/bin/bash", "-c", c.shell, BuiltProgram("mus"), "-q",
                                          kExamples + "/MELDAK/TUNE.MUS", "-o", dir.Path("a.mid"),
                                          "--audio", "-", "--soundfont", kSoundFont});
    EXPECT_EQ(run.err, c.err);
    EXPECT_EQ(dir.List(), std::vector<std::string>{"a.mid"});
  }
}

// The programs as `cmake --install` puts them into a prefix of their own,
// started with no build folder along PATH.
TEST(SoundFilesTest, InstalledProgramsRenderThroughTheSoundProgramBesideThem) {
  ScratchDirectory dir;
  const std::string build = BuiltProgram("mus").substr(0, BuiltProgram("mus").rfind("/bin/"));
  const ProgramResult installed =
      RunProgram({CMAKE_COMMAND, "--install", build, "--prefix", dir.Path("prefix")});
  ASSERT_EQ(installed.status, 0) << installed.err;
  const std::string bin = dir.Path("prefix/bin/");
  const test_support::Environment environment = {{"PATH", "/usr/bin:/bin"}};
  const ProgramResult mus =
      RunProgram({bin + "mus", kExamples + "/MELDAK/TUNE.MUS", kExamples + "/MELDAK/BASS.MUS", "-o",
                  dir.Path("a.mid"), "--events", dir.Path("a.txt"), "--audio", dir.Path("mus.flac"),
                  "--soundfont", kSoundFont},
                 "", environment);
  ASSERT_EQ(mus.status, 0) << mus.err;
  const ProgramResult t2mf =
      RunProgram({bin + "t2mf", dir.Path("a.txt"), dir.Path("b.mid"), "--audio",
                  dir.Path("t2mf.flac"), "--soundfont", kSoundFont},
                 "", environment);
  ASSERT_EQ(t2mf.status, 0) << t2mf.err;
  for (const char* sound : {"mus.flac", "t2mf.flac"}) {
    SCOPED_TRACE(sound);
    ExpectTheExample(dir.Path(sound), kTypes[1]);
  }
}

}  // namespace
}  // namespace sound_test
