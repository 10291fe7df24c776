// The t2mf command as mus runs it: exit statuses, the summary line, the
// exact error messages, and MIDI files checked through midicsv.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "t2mf_run.h"

namespace t2mf_test {
namespace {

using Names = std::vector<std::string>;

const std::string kFixtures = T2MF_FIXTURES_DIR;
// Tests compare this text byte for byte, on standard output for -h and --help and on standard
// error for wrong arguments, so a change to the program's help must be repeated here.
const std::string kUsage =
    "usage: t2mf EVENTS.TXT OUT.MID [--roll OUT.svg] [--audio OUT.flac] [--play]\n"
    "            [--audio-type TYPE] [--gain DB] [--soundfont FILE]\n"
    "       t2mf -h | --help | --version\n"
    "Converts the event text EVENTS.TXT into the Standard MIDI File OUT.MID\n"
    "(\"-\" for standard output).\n"
    "  --roll OUT.svg     also draw the piece as a piano roll\n"
    "  --audio FILE       also render it to sound, its type by its name: .wav,\n"
    "                     .flac, .ogg, .mp3 (44,100 Hz stereo), .opus (48,000 Hz);\n"
    "                     \"-\" standard output; --wav FILE is the same\n"
    "  --audio-type TYPE  wav, flac, ogg, opus or mp3, for \"-\" (default wav)\n"
    "  --gain DB          moves the sound's level (-16 LUFS), never past -1 dBTP\n"
    "  --play             also play it now through the sound server\n"
    "  --soundfont FILE   the General MIDI SoundFont (default: $MUS_SOUNDFONT,\n"
    "                     else /usr/share/sounds/sf2/default-GM.sf2)\n";
// The smallest piece these tests use where only a successful conversion matters: one track with a
// single note.
const std::string kValidText = "MFile 1 1 96\nMTrk\n0 On ch=1 note=C5 vol=1\nTrkEnd\n";

TEST(T2mfCommandTest, HelpAndVersionGoToStandardOutput) {
  const struct {
    const char* option;
    std::string out;
  } cases[] = {
      {"-h", kUsage},
      {"--help", kUsage},
      {"--version", "t2mf 1.0.0\n"},
  };
  for (const auto& c : cases) {
    const ProgramResult result = RunT2mf({c.option});
    EXPECT_EQ(result.status, 0) << c.option;
    EXPECT_EQ(result.out, c.out) << c.option;
    EXPECT_EQ(result.err, "") << c.option;
  }
}

TEST(T2mfCommandTest, WrongArgumentsGiveUsageOnStandardError) {
  ScratchDirectory dir;
  WriteFile(dir.Path("in.txt"), kValidText);
  // The cases cover too few and too many arguments, unknown options, and options that are valid
  // only alone: "--help" followed by a path is an error, not a request for help. "-" is refused as
  // the input, though a lone "-" may stand for the output.
  const std::vector<std::vector<std::string>> cases = {
      {},
      {dir.Path("in.txt")},
      {dir.Path("in.txt"), dir.Path("out.mid"), "extra"},
      {"--help", dir.Path("out.mid")},
      {"-x", dir.Path("out.mid")},
      {dir.Path("in.txt"), "--out"},
      {"-x"},
      {"-"},
      {"--version", dir.Path("out.mid")},
      {"-h", "--help"},
      {"-", dir.Path("out.mid")},
      {dir.Path("in.txt"), "-", "-"},
  };
  for (const auto& arguments : cases) {
    const ProgramResult result = RunT2mf(arguments);
    EXPECT_EQ(result.status, 2) << arguments.size();
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.err, kUsage);
  }
  // None of the refused runs may have created out.mid, so the input is still the only entry.
  EXPECT_EQ(dir.List(), Names{"in.txt"});
}

TEST(T2mfCommandTest, GoldenFilesReadBackThroughMidicsv) {
  // Each name stands for a pair of fixtures, NAME.txt as input and NAME.csv as the expected
  // midicsv output. The warning begins at the colon after the input path, since the check below
  // puts "t2mf: " and that path before it. In "endings" the header declares 3 tracks but 2 are
  // found, which gives a warning and still exit status 0.
  const struct {
    const char* name;
    const char* summary;
    const char* warning;
  } cases[] = {
      {"song", "2 tracks, 1 note, 0:01", ""},
      {"six", "2 tracks, 3 notes, 0:02", ""},
      {"stepback", "2 tracks, 3 notes, 0:05", ""},
      {"endings", "2 tracks, 3 notes, 0:01",
       ":1: warning: track count differs from the 2 tracks found: \"MFile 1 3 96\"\n"},
  };
  for (const auto& c : cases) {
    ScratchDirectory dir;
    const std::string input = kFixtures + "/" + c.name + ".txt";
    const std::string midi = dir.Path(std::string(c.name) + ".mid");
    const ProgramResult result = RunT2mf({input, midi});
    EXPECT_EQ(result.status, 0) << c.name;
    EXPECT_EQ(result.out, midi + ": " + c.summary + "\n");
    // An empty warning has the terminating zero as its first character, so the test is false and
    // standard error must be empty.
    EXPECT_EQ(result.err, *c.warning ? "t2mf: " + input + c.warning : "");
    EXPECT_EQ(Midicsv(midi), ReadFile(kFixtures + "/" + c.name + ".csv")) << c.name;
    // The MIDI file must be the only entry, which also shows that no temporary file stayed behind.
    EXPECT_EQ(dir.List(), Names{std::string(c.name) + ".mid"});
  }
}

TEST(T2mfCommandTest, SuccessReplacesAnExistingFile) {
  ScratchDirectory dir;
  WriteFile(dir.Path("in.txt"), kValidText);
  WriteFile(dir.Path("out.mid"), "old");
  // For a user other than root, a read-only file cannot be opened for writing, but a new file can
  // be renamed over it if the directory is writable.
  chmod(dir.Path("out.mid").c_str(), 0444);
  const ProgramResult result = RunT2mf({dir.Path("in.txt"), dir.Path("out.mid")});
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(ReadFile(dir.Path("out.mid")).substr(0, 4), "MThd");
  EXPECT_EQ(dir.List(), (Names{"in.txt", "out.mid"}));
}

// Runs t2mf on `text` twice, without and with an existing MIDI file, and
// checks it fails with exactly `message` and leaves the directory as it was.
void ExpectRefused(const std::string& text, const std::string& message) {
  ScratchDirectory dir;
  const std::string input = dir.Path("in.txt");
  const std::string midi = dir.Path("out.mid");
  WriteFile(input, text);
  ProgramResult result = RunT2mf({input, midi});
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.out, "");
  EXPECT_EQ(result.err, "t2mf: " + input + ":" + message + "\n");
  EXPECT_EQ(dir.List(), Names{"in.txt"});

  // The length is given because the text holds a zero byte, at which the plain constructor would
  // stop after 4 characters. It counts 4 for MThd, 2 for the control bytes and 9 for " previous",
  // 15 in all.
  const std::string previous = std::string("MThd\0\x01 previous", 15);
  WriteFile(midi, previous);
  result = RunT2mf({input, midi});
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.err, "t2mf: " + input + ":" + message + "\n");
  EXPECT_EQ(ReadFile(midi), previous);
  EXPECT_EQ(dir.List(), (Names{"in.txt", "out.mid"}));
}

TEST(T2mfCommandTest, BadInputIsRefusedNamingLineAndField) {
  const std::string track = "MFile 1 1 96\r\nMTrk\r\n";
  const struct {
    // Where a text contains a zero byte its length is passed explicitly: the Tempo case has 13 + 5
    // + 9 + 7 = 34 bytes. The denominator of 78 ones is about 1.1e77, above 2^255 (about 5.8e76),
    // while 77 ones would still be below it. It is odd as well, so the case also fixes that the
    // range error is the one reported.
    std::string text;
    // The message starts with the line number, as ExpectRefused adds the path and colon before it.
    // Raw strings spell the escapes that t2mf prints, so \x1a here is four visible characters and
    // not one byte. An unclosed track is reported at the line of its MTrk, not at the end of the
    // text.
    std::string message;
  } cases[] = {
      {track + "0 Foo ch=1\r\nTrkEnd\r\n", "3: unknown keyword: \"Foo\""},
      {track + "0 On ch=1 vol=100\r\nTrkEnd\r\n", "3: missing field note=: \"0 On ch=1 vol=100\""},
      {track + "\r\n\r\n0 On ch=17 note=C5 vol=100\r\nTrkEnd\r\n",
       "5: channel out of range 1 to 16: \"ch=17\""},
      {track + "0 On ch=1 note=C5 vol=200\r\nTrkEnd\r\n",
       "3: velocity out of range 0 to 127: \"vol=200\""},
      {track + "0 On ch=1 note=X5 vol=1\r\nTrkEnd\r\n",
       "3: note is not a number or note name: \"note=X5\""},
      {track + "0 On ch=1 note=H5 vol=1\r\nTrkEnd\r\n",
       "3: note is not a number or note name: \"note=H5\""},
      {track + "0 On ch=1 note=G#10 vol=1\r\nTrkEnd\r\n",
       "3: note out of range 0 to 127: \"note=G#10\""},
      {track + "0 On ch=1 note=C5 vol=1\r\n1E+07 On ch=1 note=C5 vol=0\r\nTrkEnd\r\n",
       "4: time is not a number: \"1E+07\""},
      {"MFile 1 1 96\r\n0 On ch=1 note=C5 vol=1\r\n",
       "2: event outside a track: \"0 On ch=1 note=C5 vol=1\""},
      {"MFile 1 2 96\nMTrk\nTrkEnd\nMTrk\n0 On ch=1 note=C5 vol=1\n",
       "4: track never closed: \"MTrk\""},
      {track + "9 Meta TrkEnd\r\n10 On ch=1 note=C5 vol=0\r\nTrkEnd\r\n",
       "4: event after Meta TrkEnd: \"10 On ch=1 note=C5 vol=0\""},
      {"", "1: empty file"},
      {"MFile 1 1 96\nMTrk\nTrkEnd\n\nMTrk  x\n", "5: unexpected field: \"x\""},
      {track + "0 ProgCh ch=1 prog=-1\r\nTrkEnd\r\n",
       "3: program out of range 0 to 127: \"prog=-1\""},
      {track + "-5 On ch=1 note=C5 vol=0\r\nTrkEnd\r\n", "3: time has a sign: \"-5\""},
      {track + "0 TimeSig 4/6 24 8\r\nTrkEnd\r\n", "3: denominator is not a power of two: \"4/6\""},
      {track + "0 TimeSig 4/" + std::string(78, '1') + " 24 8\r\nTrkEnd\r\n",
       "3: denominator above 2^255: \"4/" + std::string(78, '1') + "\""},
      {"MFile 1 -1 96\nMTrk\nTrkEnd\n", "1: track count has a sign: \"-1\""},
      {"\xef\xbb\xbfMFile 1 1 96\nMTrk\nTrkEnd\n", R"(1: unknown keyword: "\xef\xbb\xbfMFile")"},
      {std::string("MFile 1 1 96\nMTrk\n0 Tempo\0\nTrkEnd\n", 34),
       R"(3: unknown keyword: "Tempo\x00")"},
      {"MFile 1 1 96\nMTrk\nTrkEnd\n\x1a", R"(4: unknown keyword: "\x1a")"},
      {track + "0 Meta TrkName \"a\rb\\\"\r\nTrkEnd\x1a\r\n",
       R"(4: unknown keyword: "TrkEnd\x1a")"},
  };
  for (const auto& c : cases) {
    // The checks fail inside ExpectRefused, whose lines are the same for every case; the trace
    // tells which case it was.
    SCOPED_TRACE(c.message);
    ExpectRefused(c.text, c.message);
  }
}

TEST(T2mfCommandTest, FileErrorsNameThePath) {
  ScratchDirectory dir;
  const std::string input = dir.Path("in.txt");
  WriteFile(input, kValidText);
  // A directory at the output path lets the run get as far as the final rename, which cannot put a
  // file over a directory.
  mkdir(dir.Path("taken.mid").c_str(), 0755);
  // Each case fails at a different step: opening the input, reading it, creating the output, and
  // renaming it. Path("") ends in a slash and so names the scratch directory itself, which opens
  // for reading but fails on the first read. The "no" directory does not exist, so nothing can be
  // created in it.
  const struct {
    std::string input;
    std::string midi;
    std::string message;
  } cases[] = {
      {dir.Path("none.txt"), dir.Path("out.mid"),
       "t2mf: " + dir.Path("none.txt") + ": cannot open: No such file or directory\n"},
      {dir.Path(""), dir.Path("out.mid"),
       "t2mf: " + dir.Path("") + ": cannot read: Is a directory\n"},
      {input, dir.Path("no/out.mid"),
       "t2mf: " + dir.Path("no/out.mid") + ": cannot create: No such file or directory\n"},
      {input, dir.Path("taken.mid"),
       "t2mf: " + dir.Path("taken.mid") + ": cannot rename into place: Is a directory\n"},
  };
  for (const auto& c : cases) {
    const ProgramResult result = RunT2mf({c.input, c.midi});
    EXPECT_EQ(result.status, 1) << c.message;
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.err, c.message);
    // The list is the same after each case: no out.mid, no leftover temporary file, and taken.mid
    // still in place.
    EXPECT_EQ(dir.List(), (Names{"in.txt", "taken.mid"}));
  }
}

}  // namespace
}  // namespace t2mf_test
