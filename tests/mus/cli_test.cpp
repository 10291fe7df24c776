// mus on the command line against mus in the dialogue: the same scores and
// settings give the same event text and MIDI bytes, for the examples and
// for seeded generated pieces; then the command line's own behaviour:
// located errors, --each with failures, collisions, Ctrl+C.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <random>

#include "support/directory_events.h"
#include "support/program_run.h"
#include "support/scratch_directory.h"
#include "support/warning_lines.h"

namespace fs = std::filesystem;

namespace mus {
namespace {

using test_support::BuiltProgram;
using test_support::ProgramResult;
using test_support::RunProgram;
using test_support::ScratchDirectory;
using test_support::StartedProgram;
using test_support::WaitForDirectory;
using test_support::WithoutWarningLines;

// One track as typed in the dialogue: its name and four answers, empty for
// Enter. The command line gives each non-empty answer as its option.
struct Voice {
  std::string name;
  std::string score;
  // Kept as typed text, not numbers, so that Enter (empty) stays distinct from an explicit "0".
  // Lists such as {"BASS", "", "", "32", "-1", ""} fill the members by position: name, score,
  // channel, program, octave shift, volume.
  std::string channel, program, octave_shift, volume;
};

// The voices are in track order. Both this and Voice are filled by position, as in `Piece
// alone{{voice}, "0.5"}`, so a new or moved member changes what such lists mean.
struct Piece {
  std::vector<Voice> voices;
  std::string tempo;  // empty: Enter
};

// A seeded voice: L, M and P lines of several lengths, dots, ties (an M
// line followed by the same pitch), accidentals, prelude lines.
std::string GeneratedScore(std::mt19937& random, int notes) {
  // The padding matters: the second number is read from column 5 on (a bad one is reported at
  // 1:5), and "0.75" fills columns 1 to 4 exactly.
  const char* headers[] = {"1       120", "0.75     60", "1.5     240"};
  const char* pitches[] = {"C", "D", "E-", "F#", "G", "A+", "B", "Bb"};
  const char* lengths[] = {"01", "02", "04", "08", "16", "32"};
  // Gives 0 to n - 1; n must be above zero. The standard fixes the sequence of mt19937, so a seed
  // names the same piece on each run. Draws are made in separate statements because the order of
  // evaluation within one expression may be unspecified; an added or moved draw changes all that
  // follows it.
  auto pick = [&random](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
  std::string score = std::string(headers[pick(3)]) + "\r\n-  prelude\r\n\r\n";
  // `notes` counts rounds, not lines: a tie adds a second line to its round. Pitch, octave, length
  // and dot are drawn even for a rest, which uses the length alone.
  for (int i = 0; i < notes; ++i) {
    std::string pitch = pitches[pick(8)];
    std::string octave = std::to_string(3 + pick(3));
    std::string length = lengths[pick(6)];
    std::string dot = pick(5) == 0 ? "." : "";
    // Of six equal draws one is a rest, two are an M line and three, by way of default, a plain L
    // line.
    switch (pick(6)) {
      case 0:
        score += "P" + length + "\r\n";
        break;
      case 1:
      case 2:
        score.append("MLL").append(length).append("O").append(octave).append(pitch);
        score.append(dot).append("MN\r\n");
        // The second line repeats length, octave and pitch but never the dot: "MLL08O4E-.MN" is
        // followed by "MLL08O4E-MN".
        if (pick(2) == 0) {  // a tie
          score.append("MLL").append(length).append("O").append(octave).append(pitch);
          score.append("MN\r\n");
        }
        break;
      default:
        score.append("L").append(length).append("O").append(octave).append(pitch);
        score.append(dot).append("\r\n");
    }
  }
  // The line end after END is required: without END and a line end a score stops with "Out of
  // string space", as open.mus shows further down.
  return score + "END\r\n";
}

// `voices` 0: two to five. Voices after the 16th get a channel, as the
// command line needs one there.
Piece GeneratedPiece(unsigned seed, int voices = 0) {
  std::mt19937 random(seed);
  auto pick = [&random](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
  const char* tempos[] = {"", "0.5", "3", "2", "1"};
  // The doubled empty string makes Enter come up in two of five draws. "0" here and "1" among the
  // tempos are typed values and so take another path than Enter does.
  const char* shifts[] = {"", "", "-1", "1", "0"};
  const char* volumes[] = {"", "", "0", "64", "127"};
  Piece piece;
  // Taken from the seed, not drawn: any five seeds in a row cover all five tempos, so seeds 1 to
  // 12 do too.
  piece.tempo = tempos[seed % 5];
  // A given count skips this draw, so the same seed then yields other voices, not the same ones
  // cut or extended.
  if (voices == 0) voices = 2 + pick(4);
  for (int v = 1; v <= voices; ++v) {
    Voice voice;
    voice.name = "V" + std::to_string(v);
    voice.score = GeneratedScore(random, 20 + pick(60));
    // The draw stands before the `||` so that it is made for each voice, whether past the 16th or
    // not. Channels are 1 to 16 and may repeat between voices.
    if (pick(3) == 0 || v > 16) voice.channel = std::to_string(1 + pick(16));
    if (pick(2) == 0) voice.program = std::to_string(pick(128));
    voice.octave_shift = shifts[pick(5)];
    voice.volume = volumes[pick(5)];
    piece.voices.push_back(voice);
  }
  return piece;
}

// GoogleTest makes a new fixture object for each test, so each starts on its own scratch
// directory. That directory is drive C: for the dialogue, with its work directory MELDAK, and a
// plain directory for the command line, which gets full paths into it.
class CliTest : public ::testing::Test {
 protected:
  std::string Path(const std::string& relative) const { return drive_.path() + "/" + relative; }

  // `args` is taken by value because the program's path is put in front of it. COMSPEC is set
  // empty, which mus treats as unset, so a setting in the tester's environment has no effect on
  // the run.
  ProgramResult Mus(std::vector<std::string> args) {
    args.insert(args.begin(), BuiltProgram("mus"));
    return RunProgram(args, "", {{"COMSPEC", ""}, {"PATH", "/usr/bin:/bin"}});
  }

  // The dialogue's run of `piece` as SONG: its event text and MIDI file.
  std::pair<std::string, std::string> ByDialogue(const Piece& piece) {
    std::string answers;
    // All names come first, since the dialogue asks for the whole list of tracks before any
    // track's settings; hence two loops over the voices. The scores written here are also the ones
    // ByCommandLine reads.
    for (const Voice& voice : piece.voices) {
      drive_.WriteFile("MELDAK/" + voice.name + ".MUS", voice.score);
      answers += voice.name + "\n";
    }
    // An empty name ends the list of tracks. TUNE with program 40 and BASS with program 32 and
    // shift -1 give "TUNE\nBASS\n\nSONG\n\n", then "\n40\n\n\n" and "\n32\n-1\n\n".
    answers += "\nSONG\n" + piece.tempo + "\n";
    for (const Voice& voice : piece.voices) {
      answers += voice.channel + "\n" + voice.program + "\n" + voice.octave_shift + "\n" +
                 voice.volume + "\n";
    }
    ProgramResult run =
        RunProgram({BuiltProgram("mus")}, answers,
                   {{"MUS_DRIVE_C", drive_.path()}, {"COMSPEC", ""}, {"PATH", "/usr/bin:/bin"}});
    // An EXPECT, as GoogleTest's ASSERT macros return without a value and so do not compile in a
    // function that returns one.
    EXPECT_EQ(run.status, 0) << run.out << run.err;
    return {drive_.ReadFile("MELDAK/SONG.TXT"), drive_.ReadFile("MELDAK/SONG.MID")};
  }

  // The command line's run of the same, with the answers as options.
  std::pair<std::string, std::string> ByCommandLine(const Piece& piece) {
    std::vector<std::string> args = {"-o", Path("cli.mid"), "--events", Path("cli.txt")};
    if (!piece.tempo.empty()) args.insert(args.end(), {"-t", piece.tempo});
    // Options stand before the score they belong to. An empty answer adds none, so equal bytes
    // also require that here, unlike with --each, an earlier score's option does not reach a later
    // one.
    for (const Voice& voice : piece.voices) {
      if (!voice.channel.empty()) args.insert(args.end(), {"-c", voice.channel});
      if (!voice.program.empty()) args.insert(args.end(), {"-p", voice.program});
      if (!voice.octave_shift.empty()) args.insert(args.end(), {"-s", voice.octave_shift});
      if (!voice.volume.empty()) args.insert(args.end(), {"-v", voice.volume});
      // The file must be there already: ByDialogue writes it, so it has to run first for the same
      // piece.
      args.push_back(Path("MELDAK/" + voice.name + ".MUS"));
    }
    ProgramResult run = Mus(args);
    EXPECT_EQ(run.status, 0) << run.err;
    // Generated pieces draw warnings (voices that drift apart); nothing else.
    EXPECT_EQ(WithoutWarningLines(run.err), "");
    // `rfind(text, 0)` looks at position 0 alone, so a result of 0 means "starts with". The file
    // has one track more than there are voices: two voices give "3 tracks, ". The note count and
    // duration after that are left open.
    EXPECT_EQ(
        run.out.rfind(
            Path("cli.mid") + ": " + std::to_string(piece.voices.size() + 1) + " tracks, ", 0),
        0u)
        << run.out;
    return {drive_.ReadFile("cli.txt"), drive_.ReadFile("cli.mid")};
  }

  ScratchDirectory drive_;
};

TEST_F(CliTest, SameBytesAsTheDialogueForTheExamplesAndGeneratedPieces) {
  Piece example;
  example.voices = {{"TUNE", "", "", "40", "", ""}, {"BASS", "", "", "32", "-1", ""}};
  // The list above leaves the scores empty; they are filled from the example files, whose names
  // are the voices' names.
  for (Voice& voice : example.voices) {
    std::ifstream file(std::string(MUS_EXAMPLES_DIR) + "/MELDAK/" + voice.name + ".MUS",
                       std::ios::binary);
    voice.score.assign(std::istreambuf_iterator<char>(file), {});
  }
  std::vector<Piece> pieces = {example};
  for (unsigned seed = 1; seed <= 12; ++seed) pieces.push_back(GeneratedPiece(seed));
  // Eighteen voices pass the 16 MIDI channels, so the 17th and 18th carry the channel that the
  // command line asks for there.
  pieces.push_back(GeneratedPiece(13, 18));
  // Each round overwrites SONG, cli.mid, cli.txt and the V scores of the round before, so both
  // runs of a piece have to be done and read before the next piece begins.
  for (size_t i = 0; i < pieces.size(); ++i) {
    auto [dialogue_text, dialogue_midi] = ByDialogue(pieces[i]);
    auto [cli_text, cli_midi] = ByCommandLine(pieces[i]);
    EXPECT_EQ(cli_text, dialogue_text) << "piece " << i;
    EXPECT_EQ(cli_midi, dialogue_midi) << "piece " << i;
    // A MIDI header chunk alone is 14 bytes. Without this check two results that are both empty
    // would count as equal.
    ASSERT_GT(cli_midi.size(), 14u);
  }
}

TEST_F(CliTest, EachScoreAloneIsTheDialogueRunOfThatScore) {
  Piece piece = GeneratedPiece(7);
  for (const Voice& voice : piece.voices) {
    drive_.WriteFile("MELDAK/" + voice.name + ".MUS", voice.score);
  }
  // With --each the options carry over to later scores (but the channel).
  std::vector<std::string> args = {"--each", "-q", "-j", "2", "-t", "0.5", "-d", Path("out")};
  // mus does not create the -d directory; a missing one is an error.
  drive_.MakeDirectory("out");
  // Repeats the carrying over on the test's side. With programs "", "5", "" for three scores, the
  // dialogue runs use "", "5" and "5".
  Voice carried;
  // Channel and octave shift are not passed on, although the voices may have them; the dialogue
  // runs below clear both to match.
  for (const Voice& voice : piece.voices) {
    if (!voice.program.empty()) args.insert(args.end(), {"-p", voice.program});
    if (!voice.volume.empty()) args.insert(args.end(), {"-v", voice.volume});
    args.push_back(Path("MELDAK/" + voice.name + ".MUS"));
  }
  ProgramResult run = Mus(args);
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out + run.err, "");
  for (const Voice& voice : piece.voices) {
    if (!voice.program.empty()) carried.program = voice.program;
    if (!voice.volume.empty()) carried.volume = voice.volume;
    Piece alone{{voice}, "0.5"};
    alone.voices[0].channel = "";
    alone.voices[0].octave_shift = "";
    alone.voices[0].program = carried.program;
    alone.voices[0].volume = carried.volume;
    EXPECT_EQ(drive_.ReadFile("out/" + voice.name + ".mid"), ByDialogue(alone).second)
        << voice.name;
  }
}

TEST_F(CliTest, TranscriptIsTheDialoguesEcho) {
  drive_.WriteFile("MELDAK/TUNE.MUS",
                   "1       120\r\n-x\r\nL04O4C\r\nMLL08O4EMN\r\nP04\r\nEND\r\n");
  // /bin/true as COMSPEC does nothing when mus calls the command interpreter, which is enough here
  // as only the screen output is compared.
  ProgramResult dialogue = RunProgram({BuiltProgram("mus")}, "TUNE\n\n\n\n\n\n\n\n",
                                      {{"MUS_DRIVE_C", drive_.path()}, {"COMSPEC", "/bin/true"}});
  ProgramResult cli = Mus({"--transcript", "-o", Path("t.mid"), Path("MELDAK/TUNE.MUS")});
  ASSERT_EQ(cli.status, 0) << cli.err;
  // With division 120 an L04 takes 120 ticks but sounds until 107. The M line starts at 120 and,
  // being 60 ticks long, reaches 180, where its note-off is shown on the line of the rest.
  std::string echo =
      "4/4\n240\n"
      "L04O4C   ----->   0 On ch=1 note=C5 vol=100\n"
      "        ----->107 On ch=1 note=C5 vol=0\n"
      "MLL08O4EMN   ----->   120 On ch=1 note=E5 vol=100\n"
      "P04   ----->   180 On ch=1 note=A5 vol=0\n"
      "END   ----->   \n";
  // Searched for rather than compared whole, since the dialogue's questions surround the echo.
  EXPECT_NE(dialogue.out.find(echo), std::string::npos) << dialogue.out;
  EXPECT_EQ(cli.out, echo + Path("t.mid") + ": 2 tracks, 2 notes, 0:01\n");
  EXPECT_EQ(Mus({"-q", "--transcript", "-o", Path("t.mid"), Path("MELDAK/TUNE.MUS")}).out, "");
  // Past a refused event line (H names no note) the echo goes on, once,
  // to the run-time error that ends the piece, as on the dialogue's screen.
  drive_.WriteFile("MELDAK/BAD.MUS", "1       120\r\nL04O4H\r\nL04O4C\r\nL00O4C\r\nEND\r\n");
  ProgramResult failed = Mus({"--transcript", "-o", Path("t.mid"), Path("MELDAK/BAD.MUS")});
  EXPECT_EQ(failed.status, 1);
  // The refused H line is echoed like a good one. The L00 line gets its text and arrow but no
  // event, because its length fails first, and no summary line follows.
  EXPECT_EQ(failed.out,
            "4/4\n240\n"
            "L04O4H   ----->   0 On ch=1 note=H5 vol=100\n"
            "        ----->107 On ch=1 note=H5 vol=0\n"
            "L04O4C   ----->   120 On ch=1 note=C5 vol=100\n"
            "        ----->227 On ch=1 note=C5 vol=0\n"
            "L00O4C   ----->   ");
  // With --each every file's transcript comes whole, in the order given.
  drive_.WriteFile("a.mus", "1       120\r\nL04O4D\r\nEND\r\n");
  drive_.MakeDirectory("out");
  ProgramResult each = Mus({"--each", "-j", "2", "--transcript", "-d", Path("out"), Path("a.mus"),
                            Path("MELDAK/TUNE.MUS")});
  ASSERT_EQ(each.status, 0) << each.err;
  // Each transcript is followed by its own file's summary line, and the totals come last. Two jobs
  // may finish in either order, so this holds only if output is put back in argument order.
  EXPECT_EQ(each.out,
            "4/4\n240\nL04O4D   ----->   0 On ch=1 note=D5 vol=100\n"
            "        ----->107 On ch=1 note=D5 vol=0\nEND   ----->   \n" +
                Path("out/a.mid") + ": 2 tracks, 1 note, 0:00\n" + echo + Path("out/TUNE.mid") +
                ": 2 tracks, 2 notes, 0:01\n2 converted, 0 failed\n");
}

TEST_F(CliTest, FailuresNameTheScoreLineAndWriteNoMidiFile) {
  drive_.WriteFile("bad.mus", "1       120\r\nL04O4C\r\nL04O4H\r\nEND\r\n");
  drive_.WriteFile("high.mus", "1       120\r\nL04O4C\r\nL04O4A\r\nEND\r\n");
  drive_.WriteFile("zero.mus", "1       120\r\nL00O4C\r\nEND\r\n");
  drive_.WriteFile("long.mus", "1       120\r\nL01O4C\r\nL01O4C\r\nL01O4C\r\nL01O4C\r\nEND\r\n");
  drive_.WriteFile("open.mus", "1       120\r\nL04O4C\r\n");
  drive_.WriteFile("zero_division.mus", "1          0\r\n-prelude\r\nL04O4C\r\nEND\r\n");
  // A refused event line is reported only when the rest of the piece runs
  // through: a run-time error after it is what the dialogue would report.
  drive_.WriteFile("big.mus", "1      5000000\r\nP04\r\nMLL04O4CMN\r\nMLL00O4CMN\r\nEND\r\n");
  drive_.WriteFile("bad_zero.mus", "1       120\r\nL04O4H\r\nL00O4C\r\nEND\r\n");
  // A refusal found only many lines after the one that made it (the
  // converter reads the event lines in batches) is still put at its line.
  std::string late = "1       120\r\nL16O4C\r\nL16O4H\r\n";
  for (int i = 0; i < 2000; ++i) late += "L16O4C\r\n";
  drive_.WriteFile("late.mus", late + "END\r\n");
  drive_.MakeDirectory("dir.mus");
  // `message` is what follows "mus: " and the drive's path, without the final line end. The whole
  // of stderr is compared with it, so a second message or a warning would fail the case.
  struct Case {
    std::vector<std::string> args;
    std::string message;
  } cases[] = {
      {{"bad.mus"},
       "bad.mus:3:5: Event line refused: note is not a number or note name: \"note=H5\": "
       "\"L04O4H\""},
      {{"-s", "5", "high.mus"},
       "high.mus:3:5: Event line refused: note out of range 0 to 127: \"note=A10\": \"L04O4A\""},
      {{"zero.mus"}, "zero.mus:2:2: Division by zero: length code \"00\" in columns 2-3 is 0"},
      {{"-t", "0.0001", "long.mus"},
       "long.mus:4:1: Overflow: event time 13919999 needs more than 7 digits: \"L01O4C\""},
      {{"open.mus"},
       "open.mus:3: Out of string space: no line end within 32000 bytes: the file must end with "
       "END and a line end"},
      {{"zero_division.mus"},
       "zero_division.mus:1:5: Event line refused: division out of range 1 to 32767: \"0\": "
       "\"1          0\""},
      {{"big.mus"},
       "big.mus:4:1: Overflow: event time 10000000 needs more than 7 digits: \"MLL00O4CMN\""},
      {{"bad_zero.mus"},
       "bad_zero.mus:3:2: Division by zero: length code \"00\" in columns 2-3 is 0"},
      {{"high.mus", "late.mus"},
       "late.mus:3:5: Event line refused: note is not a number or note name: \"note=H5\": "
       "\"L16O4H\""},
      {{"missing.mus"}, "missing.mus: File not found"},
      {{"--events", "nowhere/e.txt", "high.mus"},
       "nowhere/e.txt: cannot create: No such file or directory"},
      {{"dir.mus"}, "dir.mus: Path/File access error: is a directory"},
  };
  for (Case& c : cases) {
    // Score and event text names become full paths here; option letters and numbers such as "-s"
    // and "5" end in neither suffix and stay as they are.
    for (std::string& arg : c.args) {
      if (arg.ends_with(".mus") || arg.ends_with(".txt")) arg = Path(arg);
    }
    c.args.insert(c.args.end(), {"-o", Path("out.mid")});
    ProgramResult run = Mus(c.args);
    EXPECT_EQ(run.status, 1) << c.message;
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, "mus: " + drive_.path() + "/" + c.message + "\n");
    // All cases share out.mid, so a file left by one would also fail those after it.
    EXPECT_FALSE(drive_.Exists("out.mid")) << c.message;
  }
  ProgramResult unwritable = Mus({Path("high.mus"), "-o", Path("nowhere/out.mid")});
  EXPECT_EQ(unwritable.status, 1);
  EXPECT_EQ(unwritable.err.rfind("mus: " + Path("nowhere/out.mid") + ": cannot create: ", 0), 0u);
  ProgramResult no_directory = Mus({"--each", "-d", Path("nowhere"), Path("high.mus")});
  EXPECT_EQ(no_directory.status, 1);
  EXPECT_EQ(no_directory.out, "");
  EXPECT_EQ(no_directory.err, "mus: " + Path("nowhere") + ": no such directory\n");
  // A size limit stands for a full disk: the write fails, and neither the
  // MIDI file nor its temporary file stays.
  std::string notes = "1       120\r\n";
  for (int i = 0; i < 2000; ++i) notes += "L16O4C\r\n";
  drive_.WriteFile("many.mus", notes + "END\r\n");
  // The shell sets the limit and then becomes mus by exec, so the status is that of mus; "$0" is
  // its path and "$@" its arguments. Eight blocks are at most 8192 bytes, while 2000 notes need
  // two events each of at least 3 bytes, 12000 in all.
  ProgramResult full = RunProgram({"/bin/sh", "-c", "ulimit -f 8 && exec \"$0\" \"$@\"",
                                   BuiltProgram("mus"), Path("many.mus"), "-o", Path("full.mid")},
                                  "");
  // Passing a size limit raises SIGXFSZ, whose default action kills the process. Status 1 with a
  // message means the failed write was reported instead.
  EXPECT_EQ(full.status, 1);
  EXPECT_EQ(full.err, "mus: " + Path("full.mid") + ": file too large\n");
  // Looks over the whole directory, so it covers the failed runs before this one as well.
  for (const fs::directory_entry& entry : fs::directory_iterator(drive_.path())) {
    EXPECT_EQ(entry.path().extension().string().ends_with("mid"), false) << entry.path();
    EXPECT_NE(entry.path().extension(), ".tmp") << entry.path();
  }
}

TEST_F(CliTest, ALinkIsFollowedAndAFifoIsNeverReplaced) {
  drive_.WriteFile("a.mus", "1       120\r\nL04O4C\r\nEND\r\n");
  drive_.WriteFile("real.mid", "older");
  fs::create_symlink(Path("real.mid"), Path("link.mid"));
  ProgramResult linked = Mus({Path("a.mus"), "-o", Path("link.mid")});
  EXPECT_EQ(linked.status, 0) << linked.err;
  EXPECT_TRUE(fs::is_symlink(Path("link.mid")));
  // "MThd" opens a MIDI file: the new content went through the link into its target, in place of
  // "older".
  EXPECT_EQ(drive_.ReadFile("real.mid").rfind("MThd", 0), 0u);
  ASSERT_EQ(mkfifo(Path("fifo.mid").c_str(), 0666), 0);
  // Nobody reads the FIFO. A plain open for writing would wait for a reader and hang the test; a
  // non-blocking one fails at once with the error expected below.
  ProgramResult unread = Mus({Path("a.mus"), "-o", Path("fifo.mid")});
  EXPECT_EQ(unread.status, 1);
  EXPECT_EQ(unread.err, "mus: " + Path("fifo.mid") + ": cannot open: No such device or address\n");
  EXPECT_TRUE(fs::is_fifo(Path("fifo.mid")));
}

// A file name cannot colour the terminal or break the line that shows it.
TEST_F(CliTest, FileNamesShowTheirControlBytesEscaped) {
  drive_.WriteFile("red\x1b[31m.mus", "1       120\r\nL04O4C\r\nEND\r\n");
  ProgramResult run = Mus({Path("red\x1b[31m.mus")});
  // The doubled backslash stands for the four visible characters \x1b in the output, while the
  // file itself was named with the single escape byte.
  EXPECT_EQ(run.out, Path("red\\x1b[31m.mid") + ": 2 tracks, 1 note, 0:00\n");
  ProgramResult missing = Mus({Path("gone\r.mus")});
  EXPECT_EQ(missing.err, "mus: " + Path("gone\\r.mus") + ": File not found\n");
}

TEST_F(CliTest, EachGoesOnAfterAFailureAndKeepsTheOlderFile) {
  drive_.WriteFile("a.mus", "1       120\r\nL04O4C\r\nEND\r\n");
  drive_.WriteFile("b.mus", "1       120\r\nL04O4H\r\nEND\r\n");
  drive_.WriteFile("c.MUS", "1       120\r\nL04O4E\r\nL04O4G\r\nEND\r\n");
  drive_.WriteFile("b.mid", "older");
  std::vector<std::string> args = {"--each", Path("a.mus"), Path("b.mus"), Path("c.MUS")};
  ProgramResult run = Mus(args);
  EXPECT_EQ(run.status, 1);
  // c.MUS gives c.mid: the suffix is replaced in upper case too. The failed b.mus has no line here
  // but counts in the totals.
  EXPECT_EQ(run.out, Path("a.mid") + ": 2 tracks, 1 note, 0:00\n" + Path("c.mid") +
                         ": 2 tracks, 2 notes, 0:01\n2 converted, 1 failed\n");
  EXPECT_EQ(run.err, "mus: " + Path("b.mus") +
                         ":2:5: Event line refused: note is not a number or note name: "
                         "\"note=H5\": \"L04O4H\"\n");
  EXPECT_EQ(drive_.ReadFile("b.mid"), "older");
  for (const fs::directory_entry& entry : fs::directory_iterator(drive_.path())) {
    EXPECT_EQ(entry.path().extension() == ".tmp", false) << entry.path();
  }
  // Placed after --each. With -q the totals move to stderr, and the last run below shows that they
  // are dropped altogether when nothing failed.
  args.insert(args.begin() + 1, "-q");
  ProgramResult quiet = Mus(args);
  EXPECT_EQ(quiet.out, "");
  EXPECT_EQ(quiet.err, run.err + "2 converted, 1 failed\n");
  ProgramResult all_good = Mus({"--each", "-q", Path("a.mus"), Path("c.MUS")});
  EXPECT_EQ(all_good.status, 0);
  EXPECT_EQ(all_good.out + all_good.err, "");
}

TEST_F(CliTest, CollisionsAndBadOptionsStopBeforeAnyWork) {
  drive_.WriteFile("x/a.mus", "1       120\r\nL04O4C\r\nEND\r\n");
  drive_.WriteFile("y/a.mus", "1       120\r\nL04O4C\r\nEND\r\n");
  drive_.MakeDirectory("out");
  // Two scores of the same name from different directories meet in out/a.mid. Status 2 marks a
  // refused command line, against 1 for a failed conversion.
  ProgramResult same = Mus({"--each", "-d", Path("out"), Path("x/a.mus"), Path("y/a.mus")});
  EXPECT_EQ(same.status, 2);
  EXPECT_EQ(same.err.rfind("mus: " + Path("x/a.mus") + " and " + Path("y/a.mus") +
                               " would both write " + Path("out/a.mid") + "\n",
                           0),
            0u)
      << same.err;
  // The bad option comes after a good score, so this also shows that the first score is not
  // converted before the rest of the arguments are checked.
  ProgramResult bad = Mus({Path("x/a.mus"), "-v", "128", Path("y/a.mus")});
  EXPECT_EQ(bad.status, 2);
  EXPECT_EQ(bad.err.rfind("mus: option -v: volume must be 0 to 127, not '128'\n", 0), 0u);
  EXPECT_FALSE(drive_.Exists("out/a.mid"));
  EXPECT_FALSE(drive_.Exists("x/a.mid"));
}

TEST_F(CliTest, CtrlCStopsTheRunWithoutPartialFiles) {
  std::string score = "1       120\r\n";
  // Long scores, 300 of them on two jobs, leave time for the signal to arrive while work remains.
  for (int i = 0; i < 20000; ++i) score += "L64O4C\r\n";
  score += "END\r\n";
  std::vector<std::string> args = {BuiltProgram("mus"), "--each", "-q", "-j", "2"};
  for (int i = 0; i < 300; ++i) {
    std::string name = "s" + std::to_string(i) + ".mus";
    drive_.WriteFile(name, score);
    args.push_back(Path(name));
  }
  StartedProgram mus(args);
  // Needed before the kill below: a pid of -1 there would signal every process the user may
  // signal.
  ASSERT_GE(mus.pid(), 0);
  // Stopped once the first files are written, with most still to come.
  const auto some_written = [this] {
    for (const std::string& name : drive_.List()) {
      if (name.ends_with(".mid")) return true;
    }
    return false;
  };
  ASSERT_TRUE(WaitForDirectory(drive_.path(), some_written));
  kill(mus.pid(), SIGINT);
  const ProgramResult interrupted = mus.Wait();
  ASSERT_EQ(interrupted.signal, 0);
  // 130 is 128 plus 2, the number of SIGINT. mus exits with it by itself, which is why the signal
  // field above is 0.
  EXPECT_EQ(interrupted.status, 130);
  // Every file written is whole: its size less its track name is that of
  // every other, and it ends with the end of its track.
  std::optional<size_t> size_less_name;
  // The scores are identical, so the MIDI files can differ in length only by the track name: the
  // file for s7 is two bytes shorter than that for s123.
  size_t written = 0;
  for (const fs::directory_entry& entry : fs::directory_iterator(drive_.path())) {
    std::string extension = entry.path().extension().string();
    EXPECT_NE(extension, ".tmp") << entry.path();
    if (extension != ".mid") continue;
    ++written;
    std::string midi = drive_.ReadFile(entry.path().filename().string());
    size_t size = midi.size() - entry.path().stem().string().size();
    if (!size_less_name) size_less_name = size;
    EXPECT_EQ(size, *size_less_name) << entry.path();
    // The length 3 is given because the bytes end in a zero, at which a plain C string would stop.
    EXPECT_TRUE(midi.ends_with(std::string("\xff\x2f\x00", 3))) << entry.path();
  }
  // Fewer than all 300 shows that the signal cut the run short and did not come after its end.
  EXPECT_LT(written, 300u);
}

}  // namespace
}  // namespace mus
