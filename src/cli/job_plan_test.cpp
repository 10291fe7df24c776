/*
 * Checks the plan made from a command line, with no score converted. Each list of words goes
 * through the option parser and then through PlanPieces, so an expectation covers the two
 * together, and a refusal is compared as the whole text of its UsageError. The plain score names
 * need no file behind them. Where a folder, a link or a hard link has to exist, the test makes it
 * in a ScratchDirectory of its own.
 */
#include "cli/job_plan.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include "support/scratch_directory.h"

namespace mus {
namespace {

using test_support::ScratchDirectory;

std::vector<PiecePlan> Plan(const std::vector<std::string>& words) {
  // "mus" fills the place of the program's name, so that the words start at index 1 as in a real
  // argv.
  std::vector<const char*> argv = {"mus"};
  // The pointers borrow the characters of `words`, which outlive the call. The loop variable must
  // stay a reference: a copy would be gone after its round and leave its pointer dangling.
  for (const std::string& word : words) argv.push_back(word.c_str());
  return PlanPieces(ParseCommandLine(static_cast<int>(argv.size()), argv.data()));
}

// An empty result means that the plan was made. Another exception than UsageError is not turned
// into text but passes on to the test.
std::string FailureOf(const std::vector<std::string>& words) {
  try {
    Plan(words);
  } catch (const UsageError& error) {
    return error.what();
  }
  return "";
}

TEST(JobPlanTest, OnePieceBesideTheFirstScoreWithNamesAsSpelled) {
  std::vector<PiecePlan> pieces = Plan({"-p", "40", "dir/Tune.v1.MUS", "Bass", "x/.hidden"});
  ASSERT_EQ(pieces.size(), 1u);
  // Only the last extension is replaced, so Tune.v1.MUS keeps its ".v1", and the file lands in the
  // first score's folder.
  EXPECT_EQ(pieces[0].midi_path, "dir/Tune.v1.mid");
  EXPECT_EQ(pieces[0].events_path, "");
  ASSERT_EQ(pieces[0].tracks.size(), 3u);
  EXPECT_EQ(pieces[0].tracks[0].name, "Tune.v1");
  EXPECT_EQ(pieces[0].tracks[1].name, "Bass");
  // The leading dot starts no extension here; otherwise the name would be empty.
  EXPECT_EQ(pieces[0].tracks[2].name, ".hidden");
  // In one piece an option not repeated is left to the carried setting.
  EXPECT_EQ(pieces[0].tracks[0].answers.program, "40");
  EXPECT_EQ(pieces[0].tracks[1].answers.program, "");
}

TEST(JobPlanTest, EachPieceCarriesTheOptionsGivenBeforeIt) {
  // Place matters: -c, -p and -v stand before the first score, -s between the first and the
  // second, so the second piece has to show both groups together.
  std::vector<PiecePlan> pieces = Plan({"--each", "-d", "out", "-c", "3", "-p", "40", "-v", "0",
                                        "a/one.mus", "-s", "2", "b/two.txt", "three"});
  ASSERT_EQ(pieces.size(), 3u);
  EXPECT_EQ(pieces[0].midi_path, "out/one.mid");
  EXPECT_EQ(pieces[1].midi_path, "out/two.mid");
  EXPECT_EQ(pieces[2].midi_path, "out/three.mid");
  const TrackAnswers& two = pieces[1].tracks[0].answers;
  EXPECT_EQ(pieces[0].tracks[0].answers.channel, "3");
  // The channel is the one answer that is not carried: -c 3 holds for a/one.mus alone, while the
  // program and the volume given beside it reach the second piece.
  EXPECT_EQ(two.channel, "");
  EXPECT_EQ(two.program, "40");
  EXPECT_EQ(two.volume, "0");  // the volume rule makes it 100, as carried in the dialogue
  EXPECT_EQ(two.octave_shift, "2");
  // Given once before b/two.txt, the shift still holds one score further on.
  EXPECT_EQ(pieces[2].tracks[0].answers.octave_shift, "2");
  // Without -d a piece goes beside its own score.
  EXPECT_EQ(Plan({"--each", "s/a.mus"})[0].midi_path, "s/a.mid");
}

TEST(JobPlanTest, FurtherOutputsAreFilesOrWithEachFoldersOfTheMidiNames) {
  ScratchDirectory dir;
  // In one piece the three values are file paths, kept as spelled: n.xml does not become
  // n.musicxml.
  std::vector<PiecePlan> one =
      Plan({"--roll", "r.svg", "--wav", "w.wav", "--musicxml", "n.xml", "a.mus", "b.mus"});
  EXPECT_EQ(one[0].roll_path, "r.svg");
  EXPECT_EQ(one[0].wav_path, "w.wav");
  EXPECT_EQ(one[0].musicxml_path, "n.xml");
  // With --each the folders of --roll and --musicxml must exist, hence the scratch directory; -d
  // names one that this test does not make.
  std::vector<PiecePlan> each = Plan({"--each", "-d", "midi", "--roll", dir.path(), "--musicxml",
                                      dir.path(), "s/Tune.MUS", "Bass"});
  ASSERT_EQ(each.size(), 2u);
  // The score's extension makes way for the output's: s/Tune.MUS gives Tune.svg, without the
  // score's folder.
  EXPECT_EQ(each[0].roll_path, dir.path() + "/Tune.svg");
  EXPECT_EQ(each[0].musicxml_path, dir.path() + "/Tune.musicxml");
  EXPECT_EQ(each[0].wav_path, "");
  EXPECT_EQ(each[1].roll_path, dir.path() + "/Bass.svg");
}

TEST(JobPlanTest, StandardInputIsNamedAsTheFileItStandsFor) {
  std::vector<PiecePlan> one = Plan({"-"});
  EXPECT_EQ(one[0].midi_path, "stdin.mid");
  EXPECT_EQ(one[0].tracks[0].score_path, "-");
  EXPECT_EQ(one[0].tracks[0].name, "stdin");
  // --name speaks for "-" only, so a.mus keeps its own name; the extension of Hymn.MUS is dropped
  // as a score file's would be.
  std::vector<PiecePlan> each = Plan({"--each", "-d", "out", "a.mus", "--name", "Hymn.MUS", "-"});
  EXPECT_EQ(each[1].midi_path, "out/Hymn.mid");
  EXPECT_EQ(each[1].tracks[0].name, "Hymn");
  // Not a file: an output may be called "-".
  EXPECT_EQ(Plan({"-o", "-", "-"})[0].midi_path, "-");
}

TEST(JobPlanTest, ConflictsBeforeAnyWork) {
  ScratchDirectory dir;
  const std::string& d = dir.path();
  std::vector<std::string> seventeen;
  for (int i = 1; i <= 17; ++i) seventeen.push_back("s" + std::to_string(i));
  std::vector<std::string> with_channel = seventeen;
  // Inserting before the last element puts "-c 1" between s16 and s17, so it is the seventeenth
  // score that gets a channel, and the same list that is refused below is accepted.
  with_channel.insert(with_channel.end() - 1, {"-c", "1"});
  EXPECT_EQ(Plan(with_channel)[0].tracks.size(), 17u);
  // Some cases hold more than one rule. The spellings a.mus and x/../a.txt meet in one a.mid
  // although no folder x is made. Where two scores would collide in both the MIDI file and the
  // notation, the message names the MIDI file. --wav is reported under the name --audio. Standard
  // input named a.mus takes part in collisions like a score of that name.
  struct Case {
    std::vector<std::string> words;
    std::string message;
  } cases[] = {
      {{}, "no score files given"},
      {{"-q"}, "no score files given"},
      {seventeen, "score 17 (s17) needs its own -c: its track number is no MIDI channel"},
      {{"--each", "-o", "x.mid", "a"}, "option -o cannot be used with --each"},
      {{"--each", "--events", "x.txt", "a"}, "option --events cannot be used with --each"},
      {{"-d", "out", "a"}, "option -d is for --each; use -o to name the MIDI file"},
      {{"--each", d + "/a.mus", d + "/x/../a.txt"},
       d + "/a.mus and " + d + "/x/../a.txt would both write " + d + "/x/../a.mid"},
      {{"--each", "-d", d, "p/a.mus", "q/a.mus"},
       "p/a.mus and q/a.mus would both write " + d + "/a.mid"},
      {{"song.mid", "b"}, "song.mid would replace the score file song.mid"},
      {{"-o", "b", "a", "b"}, "b would replace the score file b"},
      {{"-o", "x.mid", "--events", "./x.mid", "a"},
       "the MIDI file and the event text are both ./x.mid"},
      {{"--roll", "a.svg", "--musicxml", "a.svg", "a"},
       "the piano roll and the notation are both a.svg"},
      {{"--wav", "a", "a"}, "a would replace the score file a"},
      {{"--each", "--roll", d + "/none", "a"},
       "option --roll: with --each, an existing folder, not '" + d + "/none'"},
      {{"--each", "--wav", d + "/a.mus", d + "/a.mus"},
       "option --audio: with --each, an existing folder, not '" + d + "/a.mus'"},
      {{"--each", "--musicxml", d, "-d", d, "p/a.mus", "q/a.mus"},
       "p/a.mus and q/a.mus would both write " + d + "/a.mid"},
      {{"-", "a", "-"}, "standard input ('-') can be read as one score only"},
      {{"--name", "x.mus", "a"}, "option --name names standard input ('-'), but no score reads it"},
      {{"--each", "--name", "a.mus", "-", "a.mus"}, "- and a.mus would both write a.mid"},
      {{"--html", d, d + "/a.html"}, d + "/a.html would replace the score file " + d + "/a.html"},
      {{"--html", "site", "-n", "a"},
       "option --html lists every piece of the run; it cannot be used with -n"},
  };
  // A conflict that goes unnoticed gives "", which no case expects, so it shows as a failure.
  for (const Case& c : cases) EXPECT_EQ(FailureOf(c.words), c.message);
}

}  // namespace
}  // namespace mus

namespace mus {
namespace {

// Outputs are compared with the inputs and with each other as the files the
// paths lead to: a link or a hard link to a score is that score.
TEST(JobPlanTest, AnOutputThatIsAnInputThroughAnyLinkIsRefused) {
  ScratchDirectory dir;
  const std::string score = dir.Path("a.mus");
  dir.WriteFile("a.mus", "1       120\r\nL04O4C\r\nEND\r\n");
  dir.WriteFile("font.sf2", "RIFF");
  dir.MakeDirectory("out");
  ASSERT_EQ(symlink(score.c_str(), dir.Path("song.mid").c_str()), 0);
  // A relative target is resolved from the link's own folder: "../a.mus" seen from out/ is the
  // score one level up.
  ASSERT_EQ(symlink("../a.mus", dir.Path("out/a.mid").c_str()), 0);
  // A hard link has no target to follow; only the device and inode tell that hard.txt is the
  // score.
  ASSERT_EQ(link(score.c_str(), dir.Path("hard.txt").c_str()), 0);
  // The outputs x.mid and the last name do not exist yet, so they have no inode to compare, and
  // must still be found equal. In that last name \x1b is the escape byte and \a the bell, byte 7;
  // the message has to show them as the plain characters \x1b and \x07.
  struct Case {
    std::vector<std::string> words;
    std::string message;
  } cases[] = {
      {{score, "-o", dir.Path("song.mid")},
       dir.Path("song.mid") + " would replace the score file " + score},
      {{score, "--events", dir.Path("hard.txt")},
       dir.Path("hard.txt") + " would replace the score file " + score},
      {{"--each", "-d", dir.Path("out"), score},
       dir.Path("out/a.mid") + " would replace the score file " + score},
      {{score, "--wav", dir.Path("song.wav"), "--soundfont", dir.Path("font.sf2"), "--roll",
        dir.Path("font.sf2")},
       dir.Path("font.sf2") + " would replace the SoundFont " + dir.Path("font.sf2")},
      {{score, "-o", "-", "--roll", "-"}, "the MIDI file and the piano roll are both -"},
      {{score, "-o", dir.Path("x.mid"), "--musicxml", dir.Path("x.mid")},
       "the MIDI file and the notation are both " + dir.Path("x.mid")},
      {{score, "-o", dir.Path("n\x1b]0;x\a.mid"), "--roll", dir.Path("n\x1b]0;x\a.mid")},
       "the MIDI file and the piano roll are both " + dir.Path("n\\x1b]0;x\\x07.mid")},
  };
  for (const Case& c : cases) EXPECT_EQ(FailureOf(c.words), c.message);
  // A character device is harmless to share.
  EXPECT_EQ(FailureOf({score, "-o", "/dev/null", "--roll", "/dev/null", "--events", "/dev/null"}),
            "");
}

}  // namespace
}  // namespace mus
