/*
 * Runs ParseCommandLine on lists of words and checks either the CommandLineOptions it returns or
 * the text of the UsageError it throws. Parse turns a word list into an argument vector, and
 * FailureOf goes through Parse to reduce a refusal to its message. The first two tests read
 * accepted values back from the struct, and the last walks a table of refused lines with the exact
 * message for each.
 */
#include "cli/cli_options.h"

#include <gtest/gtest.h>

namespace mus {
namespace {

// The program name goes first because ParseCommandLine reads from argv[1]. The pointers borrow
// from `words`, which outlives the call.
CommandLineOptions Parse(const std::vector<std::string>& words) {
  std::vector<const char*> argv = {"mus"};
  for (const std::string& word : words) argv.push_back(word.c_str());
  return ParseCommandLine(static_cast<int>(argv.size()), argv.data());
}

// An empty result means the line was accepted, so a case that ought to be refused shows up as a
// mismatch. An exception other than UsageError is not caught here and fails the test.
std::string FailureOf(const std::vector<std::string>& words) {
  try {
    Parse(words);
  } catch (const UsageError& error) {
    return error.what();
  }
  return "";
}

TEST(CliOptionsTest, TrackOptionsGoWithTheNextScoreAsTyped) {
  CommandLineOptions options =
      Parse({"-p", "40", "-c01", "tune.mus", "--program=32", "-s", "-1", "bass.mus", "-o",
             "song.mid", "--volume", "0", "--", "-odd.mus"});
  // ASSERT stops the test here, since the checks below index scores 0 to 2.
  ASSERT_EQ(options.scores.size(), 3u);
  // -o stands among the words before the third score, yet it is a setting of the run and does not
  // join that score's answers.
  EXPECT_EQ(options.output, "song.mid");
  const TrackAnswers& tune = options.scores[0].answers;
  EXPECT_EQ(options.scores[0].path, "tune.mus");
  EXPECT_EQ(tune.channel, "01");  // the text as given, as the dialogue keeps an answer
  EXPECT_EQ(tune.program, "40");
  const TrackAnswers& bass = options.scores[1].answers;
  EXPECT_EQ(bass.channel, "");  // not carried: the track number, as in the dialogue
  EXPECT_EQ(bass.program, "32");
  EXPECT_EQ(bass.octave_shift, "-1");
  // After "--" a leading dash no longer makes an option, while the --volume given before it still
  // belongs to this score.
  EXPECT_EQ(options.scores[2].path, "-odd.mus");
  EXPECT_EQ(options.scores[2].answers.volume, "0");
}

TEST(CliOptionsTest, GlobalOptions) {
  CommandLineOptions options =
      Parse({"--each", "-q", "--transcript", "-j", "3", "-d", "out", "-t", ".5", "a"});
  EXPECT_TRUE(options.each);
  EXPECT_TRUE(options.quiet);
  EXPECT_TRUE(options.transcript);
  EXPECT_EQ(options.jobs, 3);
  EXPECT_EQ(options.directory, "out");
  // 0.5 is exact in binary, so comparing floats for equality holds.
  EXPECT_EQ(options.tempo_multiplier, 0.5f);
  EXPECT_EQ(Parse({"-t", "3 ", "a"}).tempo_multiplier, 3);  // trailing blanks, as an answer
  // --help and --version are accepted without a score.
  EXPECT_TRUE(Parse({"--help"}).help);
  EXPECT_TRUE(Parse({"--version"}).version);
  EXPECT_EQ(Parse({"--events", "e.txt", "a"}).events, "e.txt");
  CommandLineOptions habits = Parse({"-u", "--no-clobber", "--dry-run", "--name=x.mus", "-"});
  EXPECT_TRUE(habits.update);
  EXPECT_TRUE(habits.no_clobber);
  EXPECT_TRUE(habits.dry_run);
  EXPECT_EQ(habits.stdin_name, "x.mus");
  EXPECT_EQ(habits.scores.at(0).path, "-");
  CommandLineOptions notation = Parse({"--title", "Evening: a song", "--key=Bb", "a"});
  EXPECT_EQ(notation.title, "Evening: a song");
  EXPECT_EQ(notation.key, "Bb");
  // A value may begin with a dash: the word after --key is taken as its value, not as an option.
  EXPECT_EQ(Parse({"--key", "-3", "a"}).key, "-3");
}

// Messages repeat the option as typed, -c or --channel, and the refused value in quotes. Limits
// are tried just outside the range, such as 0 and 17 for channels 1 to 16. 1E+99 is too large and
// 1e-60 too small for the float that holds the tempo multiplier.
TEST(CliOptionsTest, RefusedCommandLinesNameTheOption) {
  struct Case {
    std::vector<std::string> words;
    std::string message;
  } cases[] = {
      {{"-x", "a"}, "unknown option '-x'"},
      {{"--channels", "1", "a"}, "unknown option '--channels'"},
      {{"-qv", "a"}, "unknown option '-qv'"},
      {{"a", "-o"}, "option -o needs a value"},
      {{"-o", "", "a"}, "option -o needs a value"},
      {{"-c", "0", "a"}, "option -c: channel must be 1 to 16, not '0'"},
      {{"-c", "17", "a"}, "option -c: channel must be 1 to 16, not '17'"},
      {{"-c", "+3", "a"}, "option -c: channel must be 1 to 16, not '+3'"},
      {{"--channel=x", "a"}, "option --channel: channel must be 1 to 16, not 'x'"},
      {{"-p", "128", "a"}, "option -p: program must be 0 to 127, not '128'"},
      {{"-p", "1.5", "a"}, "option -p: program must be 0 to 127, not '1.5'"},
      {{"-v", "-1", "a"}, "option -v: volume must be 0 to 127, not '-1'"},
      {{"-v", "99999999999", "a"}, "option -v: volume must be 0 to 127, not '99999999999'"},
      {{"-s", "11", "a"}, "option -s: octave shift must be -10 to 10, not '11'"},
      {{"-s", "", "a"}, "option -s: octave shift must be -10 to 10, not ''"},
      {{"-t", "fast", "a"},
       "option -t: the tempo multiplier must be a positive number, not 'fast'"},
      {{"-t", "2x", "a"}, "option -t: the tempo multiplier must be a positive number, not '2x'"},
      {{"-t", "1E+99", "a"},
       "option -t: the tempo multiplier must be a positive number, not '1E+99'"},
      {{"-t", "", "a"}, "option -t: the tempo multiplier must be a positive number, not ''"},
      // The dialogue takes these (0 for 1); the command line does not.
      {{"-t", "0", "a"}, "option -t: the tempo multiplier must be a positive number, not '0'"},
      {{"--tempo=-1", "a"},
       "option --tempo: the tempo multiplier must be a positive number, not '-1'"},
      {{"-t", "1e-60", "a"},
       "option -t: the tempo multiplier must be a positive number, not '1e-60'"},
      {{"--name", "", "-"}, "option --name needs a value"},
      {{"-j", "0", "a"}, "option -j: jobs must be 1 to 1024, not '0'"},
      {{"a", "-p", "3"}, "option -p applies to the next score, but none follows"},
      {{"--key", "H", "a"}, "option --key: key must be a key such as G, Bb, e or -3, not 'H'"},
      {{"--key", "8", "a"}, "option --key: key must be a key such as G, Bb, e or -3, not '8'"},
      {{"--title", "", "a"}, "option --title needs a value"},
  };
  // The first word is printed on a mismatch; several cases share one, so the compared messages
  // tell them apart.
  for (const Case& c : cases) EXPECT_EQ(FailureOf(c.words), c.message) << c.words[0];
}

}  // namespace
}  // namespace mus
