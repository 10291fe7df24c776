// t2mf's pictures and sounds of the MIDI files it writes: the pictures are
// well-formed, hold exactly the notes that midicsv reads, and a browser
// draws them; the sounds last as long as the piece and are silent when
// every note is; a bad SoundFont stops the run before anything is written,
// and a signal leaves no temporary sound file behind.
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "png_image.h"
#include "support/directory_events.h"
#include "support/sound_tools.h"
#include "t2mf_run.h"

namespace t2mf_test {
namespace {

using test_support::SoxStat;
using test_support::Which;

const std::string kFixtures = T2MF_FIXTURES_DIR;
// The small General MIDI SoundFont that scripts/install-deps installs.
const std::string kSoundFont = "/usr/share/sounds/sf2/TimGM6mb.sf2";

// Track, time and key of every note on with a velocity above 0, as
// midicsv counts tracks (from 1), sorted.
std::vector<std::string> MidicsvNotes(const std::string& csv) {
  static const std::regex kNoteOn("^(\\d+), (\\d+), Note_on_c, \\d+, (\\d+), (\\d+)$");
  std::vector<std::string> notes;
  std::stringstream lines(csv);
  std::string line;
  std::smatch match;
  while (std::getline(lines, line)) {
    if (std::regex_match(line, match, kNoteOn) && match[4] != "0") {
      notes.push_back(match[1].str() + "/" + match[2].str() + "/" + match[3].str());
    }
  }
  std::sort(notes.begin(), notes.end());
  return notes;
}

// The same of every note element of the picture.
std::vector<std::string> PictureNotes(const std::string& svg) {
  static const std::regex kNote(
      "class=\"note\" data-track=\"(\\d+)\" data-key=\"(\\d+)\" data-on=\"(\\d+)\"");
  std::vector<std::string> notes;
  for (std::sregex_iterator it(svg.begin(), svg.end(), kNote), end; it != end; ++it) {
    notes.push_back((*it)[1].str() + "/" + (*it)[3].str() + "/" + (*it)[2].str());
  }
  std::sort(notes.begin(), notes.end());
  return notes;
}

int SvgDimension(const std::string& svg, const std::string& name) {
  std::smatch match;
  EXPECT_TRUE(std::regex_search(svg, match, std::regex("<svg [^>]* " + name + "=\"(\\d+)\"")));
  return match.empty() ? 0 : std::stoi(match[1]);
}

// The figures of `sox FILE -n stat`, by name.
std::string SoxInfo(const std::string& option, const std::string& path) {
  return RunProgram({Which("sox"), "--i", option, path}).out;
}

// The length in seconds that the summary line "X: 3 tracks, 24 notes, 0:08" gives.
int SummarySeconds(const std::string& summary) {
  std::smatch match;
  EXPECT_TRUE(std::regex_search(summary, match, std::regex(", (\\d+):(\\d\\d)\n$"))) << summary;
  return match.empty() ? -1 : std::stoi(match[1]) * 60 + std::stoi(match[2]);
}

TEST(T2mfRollTest, PicturesAreWellFormedAndHoldExactlyTheNotesOfTheMidiFile) {
  for (const char* fixture : {"meldak", "roll_edges", "song", "stepback", "six", "endings"}) {
    SCOPED_TRACE(fixture);
    ScratchDirectory dir;
    const ProgramResult result = RunT2mf(
        {kFixtures + "/" + fixture + ".txt", dir.Path("out.mid"), "--roll", dir.Path("out.svg")});
    ASSERT_EQ(result.status, 0) << result.err;
    const ProgramResult xmllint = RunProgram({Which("xmllint"), "--noout", dir.Path("out.svg")});
    EXPECT_EQ(xmllint.status, 0) << xmllint.err;
    EXPECT_EQ(xmllint.err, "");
    const std::vector<std::string> notes = MidicsvNotes(Midicsv(dir.Path("out.mid")));
    EXPECT_EQ(PictureNotes(ReadFile(dir.Path("out.svg"))), notes);
    EXPECT_FALSE(notes.empty());
  }
}

// Standard output and a device cannot be read back, so the previews are
// made from the bytes written there; they are those of a regular file.
TEST(T2mfRollTest, PreviewsOfAFileWrittenDirectlyComeFromItsBytes) {
  ScratchDirectory dir;
  const std::string input = kFixtures + "/meldak.txt";
  const ProgramResult regular =
      RunT2mf({input, dir.Path("TUNE.MID"), "--roll", dir.Path("TUNE.svg"), "--wav",
               dir.Path("TUNE.wav"), "--soundfont", kSoundFont});
  ASSERT_EQ(regular.status, 0) << regular.err;
  const std::string roll = ReadFile(dir.Path("TUNE.svg"));
  const struct {
    std::string output;
    std::string title;  // the base name of the output
    std::string out;
  } cases[] = {{"-", "-", ReadFile(dir.Path("TUNE.MID"))},
               {"/dev/null", "null", "/dev/null: 3 tracks, 24 notes, 0:08\n"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.output);
    const ProgramResult direct =
        RunT2mf({input, c.output, "--roll", dir.Path("direct.svg"), "--wav", dir.Path("direct.wav"),
                 "--soundfont", kSoundFont});
    ASSERT_EQ(direct.status, 0) << direct.err;
    EXPECT_EQ(direct.out, c.out);
    EXPECT_EQ(ReadFile(dir.Path("direct.svg")),
              std::regex_replace(roll, std::regex(">TUNE\\.MID<"), ">" + c.title + "<"));
    EXPECT_EQ(ReadFile(dir.Path("direct.wav")), ReadFile(dir.Path("TUNE.wav")));
  }
}

TEST(T2mfRollTest, ChromiumDrawsTheExampleAtTheSizeOfThePicture) {
  const std::string chromium = Which("chromium");
  ASSERT_FALSE(chromium.empty()) << "chromium is not on PATH: run scripts/install-deps";
  ScratchDirectory dir;
  ScratchDirectory profile;
  ASSERT_EQ(
      RunT2mf({kFixtures + "/meldak.txt", dir.Path("TUNE.MID"), "--roll", dir.Path("TUNE.svg")})
          .status,
      0);
  const std::string svg = ReadFile(dir.Path("TUNE.svg"));
  const int width = SvgDimension(svg, "width");
  const int height = SvgDimension(svg, "height");
  std::vector<std::string> arguments = {
      "--headless",
      "--disable-gpu",
      "--disable-quic",
      "--no-first-run",
      "--disable-background-networking",
      "--disable-component-update",
      "--disable-sync",
      "--user-data-dir=" + profile.Path("profile"),
      "--hide-scrollbars",
      "--window-size=" + std::to_string(width) + "," + std::to_string(height),
      "--screenshot=" + dir.Path("TUNE.png"),
      "file://" + dir.Path("TUNE.svg")};
  if (geteuid() == 0) {
    arguments.insert(arguments.begin(), "--no-sandbox");
  }
  arguments.insert(arguments.begin(), chromium);
  const ProgramResult result = RunProgram(arguments);
  ASSERT_EQ(result.status, 0) << result.err;
  const PngImage image = DecodePng(ReadFile(dir.Path("TUNE.png")));
  EXPECT_EQ(image.width, static_cast<uint32_t>(width));
  EXPECT_EQ(image.height, static_cast<uint32_t>(height));
  const auto drawn = std::count_if(image.pixels.begin(), image.pixels.end(),
                                   [](uint32_t pixel) { return pixel != 0xFFFFFF; });
  EXPECT_GT(drawn, static_cast<long>(image.pixels.size() / 20));
  std::vector<uint32_t> colours = image.pixels;
  std::sort(colours.begin(), colours.end());
  EXPECT_GT(std::unique(colours.begin(), colours.end()) - colours.begin(), 20);
}

TEST(T2mfWavTest, TheExampleSoundsAsLongAsThePiece) {
  ScratchDirectory dir;
  const ProgramResult result =
      RunT2mf({kFixtures + "/meldak.txt", dir.Path("TUNE.MID"), "--wav", dir.Path("TUNE.wav"),
               "--soundfont", kSoundFont, "--roll", dir.Path("TUNE.svg")});
  ASSERT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(result.err, "");
  EXPECT_EQ(SoxInfo("-r", dir.Path("TUNE.wav")), "44100\n");
  EXPECT_EQ(SoxInfo("-c", dir.Path("TUNE.wav")), "2\n");
  EXPECT_EQ(SoxInfo("-b", dir.Path("TUNE.wav")), "16\n");
  const int seconds = SummarySeconds(result.out);
  std::map<std::string, double> stat = SoxStat(dir.Path("TUNE.wav"));
  EXPECT_GE(stat["Length (seconds)"], seconds - 0.5);
  EXPECT_LE(stat["Length (seconds)"], seconds + 0.5 + 2);
  EXPECT_GT(stat["Maximum amplitude"], 0.05);
  EXPECT_GT(stat["RMS     amplitude"], 0.005);
  EXPECT_EQ(dir.List(), (std::vector<std::string>{"TUNE.MID", "TUNE.svg", "TUNE.wav"}));
}

TEST(T2mfWavTest, NotesOfVolumeZeroRenderSilence) {
  ScratchDirectory dir;
  setenv("MUS_SOUNDFONT", kSoundFont.c_str(), 1);
  const ProgramResult result =
      RunT2mf({kFixtures + "/silent.txt", dir.Path("out.mid"), "--wav", dir.Path("out.wav")});
  unsetenv("MUS_SOUNDFONT");
  ASSERT_EQ(result.status, 0) << result.err;
  std::map<std::string, double> stat = SoxStat(dir.Path("out.wav"));
  EXPECT_EQ(stat["Maximum amplitude"], 0);
  EXPECT_EQ(stat["Minimum amplitude"], 0);
  EXPECT_GE(stat["Length (seconds)"], 2.0);
  EXPECT_LE(stat["Length (seconds)"], 4.0);
}

// True once `dir` holds more than `count` entries.
bool HoldsMoreThan(const ScratchDirectory& dir, size_t count) {
  return test_support::WaitForDirectory(dir.path(),
                                        [&dir, count] { return dir.List().size() > count; });
}

TEST(T2mfWavTest, SignalRemovesTheTemporarySoundFile) {
  // An hour of music, so the rendering is sure to be under way when the signal comes.
  const std::string text =
      "MFile 1 1 96\nMTrk\n0 On ch=1 note=C5 vol=100\n96 Off ch=1 note=C5 vol=0\n"
      "691200 Meta TrkEnd\nTrkEnd\n";
  const struct {
    int signal_number;
    int exit_code;
  } cases[] = {{SIGINT, 130}, {SIGTERM, 143}, {SIGHUP, 129}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.signal_number);
    ScratchDirectory dir;
    WriteFile(dir.Path("in.txt"), text);
    // An older sound, which is replaced through a named temporary file.
    WriteFile(dir.Path("out.wav"), "old");
    StartedProgram t2mf({T2mfPath(), dir.Path("in.txt"), dir.Path("out.mid"), "--roll",
                         dir.Path("out.svg"), "--wav", dir.Path("out.wav"), "--soundfont",
                         kSoundFont});
    // in.txt, out.wav, out.mid and out.svg, then the sound's temporary file.
    EXPECT_TRUE(HoldsMoreThan(dir, 4)) << "no temporary file";
    kill(t2mf.pid(), c.signal_number);
    const ProgramResult result = t2mf.Wait();
    EXPECT_EQ(result.status, c.exit_code);
    EXPECT_EQ(dir.List(), (std::vector<std::string>{"in.txt", "out.mid", "out.svg", "out.wav"}));
    EXPECT_EQ(ReadFile(dir.Path("out.wav")), "old");
  }
}

TEST(T2mfWavTest, ABadSoundFontStopsTheRunBeforeAnythingIsWritten) {
  ScratchDirectory dir;
  WriteFile(dir.Path("text.sf2"), "MFile 1 1 96\n");
  WriteFile(dir.Path("broken.sf2"), std::string("RIFF\x10\0\0\0sfbkLIST", 16));
  // A FIFO is refused at once, never opened to wait for a writer.
  ASSERT_EQ(mkfifo(dir.Path("fifo.sf2").c_str(), 0600), 0);
  const struct {
    std::string option;  // empty: named by MUS_SOUNDFONT
    std::string soundfont;
    std::string message;
  } kCases[] = {
      {"--soundfont", dir.Path("none.sf2"), ": cannot read SoundFont: No such file or directory"},
      {"", dir.Path("none.sf2"), ": cannot read SoundFont: No such file or directory"},
      {"--soundfont", dir.Path(""), ": cannot read SoundFont: Is a directory"},
      {"--soundfont", dir.Path("text.sf2"), ": not a SoundFont"},
      {"--soundfont", dir.Path("broken.sf2"), ": cannot load SoundFont"},
      {"", dir.Path("fifo.sf2"), ": cannot read SoundFont: not a regular file"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.soundfont);
    std::vector<std::string> arguments = {
        kFixtures + "/song.txt", dir.Path("out.mid"), "--wav", dir.Path("out.wav"), "--roll",
        dir.Path("out.svg")};
    if (c.option.empty()) {
      setenv("MUS_SOUNDFONT", c.soundfont.c_str(), 1);
    } else {
      arguments.insert(arguments.end(), {c.option, c.soundfont});
    }
    const ProgramResult result = RunT2mf(arguments);
    unsetenv("MUS_SOUNDFONT");
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.out, "");
    // A SoundFont the user named gets no hint to install the default one.
    EXPECT_EQ(result.err, "t2mf: " + c.soundfont + c.message + "\n");
    EXPECT_EQ(dir.List(), (std::vector<std::string>{"broken.sf2", "fifo.sf2", "text.sf2"}));
  }
}

}  // namespace
}  // namespace t2mf_test
