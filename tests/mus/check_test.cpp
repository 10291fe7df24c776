// `mus --check` end to end: every problem of every score in the form
// editors parse, the exit statuses, --json, --each, the warnings the
// conversion prints as well, and, on seeded faulty scores and on the
// scores of the golden cases, the first error equal to the conversion's.
#include <gtest/gtest.h>

#include <filesystem>
#include <random>

#include "support/program_run.h"
#include "support/scratch_directory.h"

namespace fs = std::filesystem;

namespace mus {
namespace {

using test_support::BuiltProgram;
using test_support::ProgramResult;
using test_support::RunProgram;
using test_support::ScratchDirectory;

// GoogleTest makes a new fixture for each test, and with it a scratch directory, so Names() lists
// only what the running test and its programs wrote.
class CheckTest : public ::testing::Test {
 protected:
  std::string Path(const std::string& name) const { return dir_.path() + "/" + name; }

  // Writes `score` as `name` and returns its path.
  std::string Score(const std::string& name, const std::string& score) {
    dir_.WriteFile(name, score);
    return Path(name);
  }

  // Puts the program's path in front, so tests give the arguments alone. Output and errors come
  // back apart, which matters here: --check reports on standard output, the conversion on standard
  // error.
  ProgramResult Mus(std::vector<std::string> args) {
    args.insert(args.begin(), BuiltProgram("mus"));
    return RunProgram(args, "");
  }

  // The names in the scratch directory, to see that nothing was written.
  std::vector<std::string> Names() const {
    std::vector<std::string> names;
    for (const fs::directory_entry& entry : fs::directory_iterator(dir_.path())) {
      names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
  }

  ScratchDirectory dir_;
};

TEST_F(CheckTest, ReportsEveryProblemInOrderAndWritesNothing) {
  const std::string tune = Score(
      "tune.mus", "1       120\r\nL04O4C\r\nL0XO4C\r\nMLL04O4CMN\r\nL04O5C\r\nP00\r\nEND\r\n");
  const std::string bass = Score("bass.mus", "1       120\r\nL04O4H\r\nEND\r\n");
  const std::vector<std::string> before = Names();
  // Both output options are given, so a file written in spite of --check would show up in Names().
  ProgramResult run = Mus({"--check", "--events", Path("e.txt"), "-o", Path("x.mid"), tune, bass});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.out,
            tune +
                ":3:2: error: Division by zero: length code \"0X\" in columns 2-3 is not a number\n"
                "    L0XO4C\n"
                "     ^~\n" +
                tune +
                ":5:5: warning: tie to another octave: \"C\" in octave 6 continues the held C of "
                "octave 5, so this note does not sound\n"
                "    L04O5C\n"
                "        ^\n" +
                tune + ":6:2: error: Division by zero: length code \"00\" in columns 2-3 is 0\n" +
                "    P00\n"
                "     ^~\n" +
                bass +
                ":2:5: error: Event line refused: note is not a number or note name: "
                "\"note=H5\"\n"
                "    L04O4H\n"
                "        ^~\n"
                "3 errors, 1 warning in 2 files\n");
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(Names(), before);
}

TEST_F(CheckTest, ExitStatusStrictQuietAndJson) {
  const std::string clean = Score("clean.mus", "1       120\r\nL04O4C\r\nEND\r\n");
  const std::string odd = Score("odd\x1b.mus", "1       120\r\nL17O4C\r\nEND\r\n");
  // Errors give status 1; warnings alone give 0, or 1 with --strict. -q drops the summary line but
  // keeps the problems. In the octave shift case, O4 is octave 5 in messages and six more make
  // C11. The end column in --json is the last one marked: "L17O4C" runs from 1 to 6.
  struct Case {
    std::vector<std::string> args;
    int status;
    std::string out;
  } cases[] = {
      {{"--check", clean}, 0, "0 errors, 0 warnings in 1 file\n"},
      {{"--check", "-q", clean}, 0, ""},
      // The octave shift takes the note past 127: the converter would refuse it.
      {{"--check", "-q", "-s", "6", clean},
       1,
       clean + ":2:5: error: Event line refused: note out of range 0 to 127: \"note=C11\"\n"
               "    L04O4C\n"
               "        ^~\n"},
      {{"--check", "-q", Path("gone.mus"), clean},
       1,
       Path("gone.mus") + ": error: File not found\n"},
      {{"--check", "-q", "--strict", odd},
       1,
       Path("odd\\x1b.mus") +
           ":2:1: warning: length code 17 has no note value in notation (1 to 64, or a "
           "tuplet such as 3, 5, 6, 7)\n    L17O4C\n    ^~~~~~\n"},
      {{"--check", "--json", odd},
       0,
       "{\"file\":\"" + Path("odd\\u001b.mus") +
           "\",\"line\":2,\"column\":1,\"end_column\":6,\"severity\":\"warning\",\"code\":"
           "\"no-note-value\",\"message\":\"length code 17 has no note value in notation (1 to "
           "64, or a tuplet such as 3, 5, 6, 7)\",\"line_text\":\"L17O4C\"}\n"},
  };
  for (const Case& c : cases) {
    ProgramResult run = Mus(c.args);
    EXPECT_EQ(run.status, c.status) << c.args[1];
    EXPECT_EQ(run.out, c.out) << c.args[1];
  }
  // A misused option gives status 2, apart from the 1 of a score with errors. rfind() from
  // position 0 tests for a prefix, so the text after the first line is left open.
  ProgramResult wrong = Mus({"--json", clean});
  EXPECT_EQ(wrong.status, 2);
  EXPECT_EQ(wrong.err.rfind("mus: option --json goes with --check\n", 0), 0u) << wrong.err;
}

// With --each the voices are pieces of their own: no voice is compared
// with another.
TEST_F(CheckTest, EachChecksEveryScoreAlone) {
  const std::string a = Score("a.mus", "1       120\r\nL04O4C\r\nEND\r\n");
  const std::string b = Score("b.mus", "1       100\r\nL02O4C\r\nEND\r\n");
  // The first voice is the one the other is measured against, so both warnings name b.mus: its 100
  // gives division 200 against 240 from 120, and it ends at tick 200 against 120.
  ProgramResult piece = Mus({"--check", "-q", a, b});
  EXPECT_EQ(piece.status, 0);
  EXPECT_NE(piece.out.find(b + ":1:1: warning: this voice's header gives bar length 1 and "
                               "division 200, the first voice's 1 and 240: the voices drift apart"),
            std::string::npos)
      << piece.out;
  EXPECT_NE(piece.out.find(b + ":3: warning: this voice ends at tick 200, the first voice at "
                               "tick 120"),
            std::string::npos)
      << piece.out;
  ProgramResult each = Mus({"--check", "--each", a, b});
  EXPECT_EQ(each.status, 0);
  EXPECT_EQ(each.out, "0 errors, 0 warnings in 2 files\n");
}

// One score per warning, each the smallest that shows it; the code and
// the place of the warning in --json, and the same warning on standard
// error of the conversion, which -q silences.
TEST_F(CheckTest, WarnsOfWhatConvertsButIsProbablyNotMeant) {
  struct Case {
    std::string score;
    // Both count from 1, and a tab takes one column. A leading "ML" moves the rest of a note line
    // two columns on, so the note of "MLL04O4CM" is in column 8 where that of "L04O4C" is in 6.
    int line;
    int column;
    std::string code;
  } cases[] = {
      {"1       120\r\nL4O4D\r\nEND\r\n", 2, 2, "length-not-digits"},
      {"1       120\r\nL04O4D\r\nL04ODE\r\nEND\r\n", 3, 5, "octave-not-digit"},
      {"0.75    120\r\nL04O4C\r\nEND\r\n", 1, 1, "header-shared-columns"},
      {"1\t\t     120\r\nL04O4C\r\nEND\r\n", 1, 2, "header-tab"},
      {"1       1O0\r\nL04O4C\r\nEND\r\n", 1, 10, "header-letter"},
      {"3/4     120\r\nL04O4C\r\nEND\r\n", 1, 1, "unusual-meter"},
      {"0       120\r\nL04O4C\r\nEND\r\n", 1, 1, "time-signature-zero"},
      {"\xEF\xBB\xBF"
       "1       120\r\nL04O4C\r\nEND\r\n",
       1, 1, "byte-order-mark"},
      {"1       120\r\nMLL04O4CM\r\nEND\r\n", 2, 8, "legato-closing"},
      {"1       120\r\nMLL04O4CMN\r\nL04O5C\r\nEND\r\n", 3, 5, "tie-across-octaves"},
      {"1       120\r\nMLL04O4AMN\r\nP04\r\nEND\r\n", 3, 1, "rest-holds-legato"},
      {"1       120\r\nL17O4C\r\nEND\r\n", 2, 1, "no-note-value"},
      {"1       120\r\nL04O4C\r\n-  comment\r\nEND\r\n", 3, 1, "not-a-note-line"},
      {"1       120\r\nL04O4C\r\nl04o4c\r\nEND\r\n", 3, 1, "not-a-note-line"},
  };
  for (const Case& c : cases) {
    const std::string score = Score("w.mus", c.score);
    ProgramResult check = Mus({"--check", "--json", score});
    // Ends in a comma so that column 1 cannot match 10. It is searched for, not compared with the
    // whole output, which leaves room for other problems in the same score.
    const std::string json = "{\"file\":\"" + score + "\",\"line\":" + std::to_string(c.line) +
                             ",\"column\":" + std::to_string(c.column) + ",";
    const size_t at = check.out.find(json);
    ASSERT_NE(at, std::string::npos) << c.code << "\n" << check.out;
    // Cuts out the one line found, so the code has to belong to the problem at that place and not
    // to another.
    const std::string problem = check.out.substr(at, check.out.find('\n', at) - at);
    EXPECT_NE(problem.find("\"code\":\"" + c.code + "\""), std::string::npos) << c.code << "\n"
                                                                              << check.out;
    ProgramResult converted = Mus({score, "-o", Path("w.mid")});
    std::string warning = "mus: " + score;
    warning += ":" + std::to_string(c.line) + ":" + std::to_string(c.column) + ": warning: ";
    EXPECT_NE(converted.err.find(warning), std::string::npos) << c.code << "\n" << converted.err;
    ProgramResult quiet = Mus({"-q", score, "-o", Path("w.mid")});
    EXPECT_EQ(quiet.err.find("warning"), std::string::npos) << c.code << "\n" << quiet.err;
  }
}

// A header warning says what time signature and division the header gives.
TEST_F(CheckTest, HeaderWarningsSayWhatTheHeaderGives) {
  // In "0.75    120", 11 characters long, the two fields meet in columns 4 and 5, so the tempo
  // field starts with the 5 of 0.75. With the blanks passed over it counts as 5120, and the
  // division is twice that, 10240. A number ends at the first character that is no part of it:
  // "3/4" gives 3 whole notes, hence 12/4, and "1O0" gives 1, hence division 2.
  struct Case {
    std::string header;
    std::string warning;
  } cases[] = {
      {"0.75    120",
       "1:1: warning: the bar length (the first 5 characters) and the tempo field (the last 8) "
       "share columns in a header of 11 characters: bar length \"0.75 \" gives 3/4, tempo field "
       "\"5    120\" gives division 10240"},
      {"3/4     120",
       "1:1: warning: the bar is no usual meter: bar length \"3/4  \" gives 12/4, tempo field "
       "\"     120\" gives division 240; the bar length counts whole notes (1 for 4/4, 0.75 for "
       "3/4)"},
      {"1       1O0",
       "1:10: warning: the header holds the letter \"O\", which ends the number it stands in: bar "
       "length \"1    \" gives 4/4, tempo field \"     1O0\" gives division 2"},
  };
  for (const Case& c : cases) {
    const std::string score = Score("h.mus", c.header + "\r\nL04O4C\r\nEND\r\n");
    ProgramResult run = Mus({"--check", "-q", score});
    EXPECT_EQ(run.out.substr(0, run.out.find('\n')), score + ":" + c.warning) << c.header;
  }
}

TEST_F(CheckTest, WarnsOfTheDrumChannelOnlyWithoutAnExplicitChannel) {
  std::vector<std::string> args = {"--check", "-q"};
  // Ten voices are needed because the tenth track is the one that lands on channel 10. The scores
  // are alike, so no voice differs from the first and the whole output can be compared.
  for (int i = 1; i <= 10; ++i) {
    args.push_back(Score("v" + std::to_string(i) + ".mus", "1       120\r\nL04O4C\r\nEND\r\n"));
  }
  ProgramResult run = Mus(args);
  EXPECT_EQ(run.out, Path("v10.mus") +
                         ": warning: track 10 plays on channel 10, the General MIDI drum "
                         "channel; give it another channel with -c\n");
  // Goes in just before the last path, v10.mus. The channel is still 10, but now it is asked for,
  // so the warning goes.
  args.insert(args.end() - 1, {"-c", "10"});
  EXPECT_EQ(Mus(args).out, "");
}

// The first error line of --check ("PATH:LINE:COLUMN: error: MESSAGE"),
// or empty.
std::string FirstError(const std::string& out) {
  for (size_t start = 0; start < out.size();) {
    const size_t end = out.find('\n', start);
    const std::string line = out.substr(start, end - start);
    const size_t mark = line.find(": error: ");
    // Taking out the nine characters of ": error: " and putting ": " back turns "a.mus:3:2: error:
    // Division by zero" into "a.mus:3:2: Division by zero", the form the conversion prints after
    // "mus: ".
    if (mark != std::string::npos) return line.substr(0, mark) + ": " + line.substr(mark + 9);
    start = end + 1;
  }
  return "";
}

// The conversion of the same scores fails where --check says first, with
// the same message (the conversion may quote the line after it), and
// converts when --check finds no error.
void ExpectFirstErrorIsTheConversions(const std::vector<std::string>& scores,
                                      const std::string& midi, const std::string& what) {
  std::vector<std::string> check = {BuiltProgram("mus"), "--check", "-q"};
  check.insert(check.end(), scores.begin(), scores.end());
  ProgramResult checked = RunProgram(check, "");
  // -q is needed here: warnings would go to standard error too, and the comparison below expects
  // the error at its very start.
  std::vector<std::string> convert = {BuiltProgram("mus"), "-q"};
  convert.insert(convert.end(), scores.begin(), scores.end());
  convert.insert(convert.end(), {"-o", midi});
  ProgramResult converted = RunProgram(convert, "");
  const std::string first = FirstError(checked.out);
  if (first.empty()) {
    // Warnings may still stand in the output; without --strict they leave the status at 0.
    EXPECT_EQ(checked.status, 0) << what << checked.out;
    EXPECT_EQ(converted.status, 0) << what << converted.err;
  } else {
    EXPECT_EQ(checked.status, 1) << what;
    EXPECT_EQ(converted.status, 1) << what;
    EXPECT_EQ(converted.err.rfind("mus: " + first, 0), 0u)
        << what << "\ncheck: " << first << "\nconversion: " << converted.err;
  }
}

// A seeded voice of good lines and faults: length codes 0 or no number,
// short lines, notes no name or too high, lower case, a prelude line after
// the notes, a header of tempo 0, a missing end line.
std::string FaultyScore(std::mt19937& random) {
  // The first header is drawn for 13 scores in 16 (3/4 + 1/4 * 1/4), each of the others for one in
  // 16.
  const char* headers[] = {"1       120", "0.75     60", "1          0", "1      5000000"};
  // Free of errors, though not always of warnings: a P04 after a held G is a rest that holds the
  // legato.
  const char* good[] = {"L04O4C", "L08O5E-", "MLL04O4GMN", "MLL02O4GMN", "P04", "L16O3F#."};
  // Not every fault is an error: "l04o4c" after a note is only warned of as no note line, so a
  // score with faults may still convert.
  const char* faults[] = {"L00O4C", "L0XO4C", "MLL04O4", "L04O4H", "L04O9C",
                          "l04o4c", "P00",    "-  note", "L04",    "MLL00O4CMN"};
  // Uses the generator's raw output, which the C++ standard fixes for std::mt19937; the results of
  // the library's distributions may differ between implementations, and the scores with them.
  auto pick = [&random](size_t n) { return static_cast<size_t>(random() % n); };
  std::string score = std::string(headers[pick(4) == 0 ? pick(4) : 0]) + "\r\n";
  const size_t lines = 1 + pick(8);
  for (size_t i = 0; i < lines; ++i) {
    score +=
        std::string(pick(4) == 0 ? faults[pick(std::size(faults))] : good[pick(std::size(good))]) +
        "\r\n";
  }
  if (pick(8) != 0) score += "END\r\n";
  return score;
}

TEST_F(CheckTest, FirstErrorIsTheConversionsOnSeededFaultyScores) {
  // One generator serves all 60 pieces, so a draw added in FaultyScore() changes the scores after
  // it as well.
  std::mt19937 random(19);
  for (int piece = 0; piece < 60; ++piece) {
    std::vector<std::string> scores;
    const int voices = 1 + static_cast<int>(random() % 3);
    scores.reserve(static_cast<size_t>(voices));
    for (int v = 0; v < voices; ++v) {
      scores.push_back(Score("p" + std::to_string(piece) + "v" + std::to_string(v) + ".mus",
                             FaultyScore(random)));
    }
    ExpectFirstErrorIsTheConversions(scores, Path("p.mid"), "piece " + std::to_string(piece));
  }
}

TEST_F(CheckTest, FirstErrorIsTheConversionsOnTheGoldenCasesScores) {
  int scores = 0;
  // Takes the .MUS files below a "drive" folder, the extension in capitals, and leaves out those
  // below an "expected" one. Each score is checked and converted alone, as a piece of one voice.
  for (const fs::directory_entry& entry : fs::recursive_directory_iterator(MUS_CASES_DIR)) {
    const std::string path = entry.path().string();
    if (entry.is_regular_file() && path.find("/drive/") != std::string::npos &&
        path.find("/expected/") == std::string::npos && entry.path().extension() == ".MUS") {
      ExpectFirstErrorIsTheConversions({path}, Path("golden.mid"), path);
      ++scores;
    }
  }
  // Without this the test would pass having compared nothing if the folders changed and the filter
  // no longer matched a score.
  EXPECT_GT(scores, 0);
}

}  // namespace
}  // namespace mus
