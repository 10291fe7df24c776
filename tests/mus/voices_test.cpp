// The voices of one piece converted side by side give the bytes and the
// warnings of the conversion in order (which one processor forces): on
// generated pieces whose tracks lean on what the track before leaves (a
// held note-off, a tie across tracks, to another octave or from a rest,
// lines that use the fields of the last note line, tracks without notes),
// whose voices differ in header and length, with lines that draw warnings
// and failures in them.
#include <gtest/gtest.h>
#include <sched.h>

#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "support/program_run.h"
#include "support/scratch_directory.h"

namespace mus {
namespace {

using test_support::BuiltProgram;
using test_support::ProgramResult;
using test_support::RunProgram;
using test_support::ScratchDirectory;

// Few pitches and short voices, so that ties across tracks and held
// note-offs are common. With `faults`, a line the converter refuses or one
// that stops the run may come up.
std::string CarryingScore(std::mt19937& random, bool faults) {
  // "C" and "D" are lines of no kind: notes by the fields of the line before.
  // "L04OxC", "MLL04O4CMX" and "L04O5C" after an M line of C draw warnings,
  // as a rest after "MLL04O4AMN" does.
  const std::vector<std::string> lines = {
      "L04O4C",     "MLL04O4CMN", "MLL08O4DMN", "P04",    "C",          "D",      "L08O4D.",
      "MLL04O5CMN", "L04O4C$",    "MLL04O4AMN", "L04OxC", "MLL04O4CMX", "L04O5C", "L64O4C"};
  const std::vector<std::string> bad = {"L04O4H", "M1", "l04O4C"};
  auto pick = [&random](size_t n) { return static_cast<size_t>(random() % n); };
  std::string score = pick(5) == 0 ? "2       96\r\n" : "1       120\r\n";
  score += "-  voice\r\n\r\n";
  const size_t count = pick(6);
  for (size_t i = 0; i < count; ++i) {
    score += (faults && pick(12) == 0 ? bad[pick(bad.size())] : lines[pick(lines.size())]) + "\r\n";
  }
  return score + "END\r\n";
}

// Pins this thread, and so the programs it starts, to one of its
// processors while it lives.
class OneProcessor {
 public:
  OneProcessor() {
    sched_getaffinity(0, sizeof allowed_, &allowed_);
    cpu_set_t one;
    CPU_ZERO(&one);
    for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu) {
      if (CPU_ISSET(cpu, &allowed_)) {
        CPU_SET(cpu, &one);
        break;
      }
    }
    sched_setaffinity(0, sizeof one, &one);
  }
  ~OneProcessor() { sched_setaffinity(0, sizeof allowed_, &allowed_); }
  OneProcessor(const OneProcessor&) = delete;
  OneProcessor& operator=(const OneProcessor&) = delete;

 private:
  cpu_set_t allowed_;
};

class VoicesTest : public ::testing::Test {
 protected:
  ProgramResult Mus(const std::vector<std::string>& scores,
                    const std::vector<std::string>& options) {
    std::vector<std::string> args = {BuiltProgram("mus"), "-o", dir_.path() + "/p.mid"};
    args.insert(args.end(), options.begin(), options.end());
    args.insert(args.end(), scores.begin(), scores.end());
    return RunProgram(args, "", {{"COMSPEC", ""}, {"PATH", "/usr/bin:/bin"}});
  }

  // The piece's MIDI file, or "" when there is none.
  std::string Midi() {
    std::string midi = dir_.Exists("p.mid") ? dir_.ReadFile("p.mid") : "";
    std::filesystem::remove(dir_.path() + "/p.mid");
    return midi;
  }

  ScratchDirectory dir_;
};

TEST_F(VoicesTest, SideBySideIsTheConversionInOrder) {
  for (unsigned seed = 1; seed <= 60; ++seed) {
    std::mt19937 random(seed);
    const bool faults = seed % 3 == 0;
    std::vector<std::string> scores;
    // Up to 11 voices, so that track 10 may play on the drum channel.
    const size_t voices = 2 + random() % 10;
    for (size_t v = 0; v < voices; ++v) {
      // A score given twice: its warnings are told twice, up to a failure.
      if (v > 0 && random() % 6 == 0) {
        scores.push_back(scores[random() % v]);
        continue;
      }
      const std::string name = "V" + std::to_string(v + 1) + ".MUS";
      dir_.WriteFile(name, CarryingScore(random, faults));
      scores.push_back(dir_.path() + "/" + name);
    }
    // A multiplier above 1 makes the 64ths too short to sound.
    std::vector<std::string> options;
    if (seed % 4 == 1) options = {"-t", "50"};
    const ProgramResult side_by_side = Mus(scores, options);
    const std::string side_by_side_midi = Midi();
    ProgramResult in_order;
    {
      const OneProcessor one_processor;
      in_order = Mus(scores, options);
    }
    EXPECT_EQ(side_by_side.status, in_order.status) << "seed " << seed;
    EXPECT_EQ(side_by_side.out, in_order.out) << "seed " << seed;
    EXPECT_EQ(side_by_side.err, in_order.err) << "seed " << seed;
    EXPECT_EQ(side_by_side_midi, Midi()) << "seed " << seed;
    // Keeping the event text keeps the voices in order too, and its lines
    // go to the converter as text rather than as values.
    options.insert(options.end(), {"--events", dir_.path() + "/p.txt"});
    EXPECT_EQ(Mus(scores, options).status, side_by_side.status) << "seed " << seed;
    EXPECT_EQ(side_by_side_midi, Midi()) << "seed " << seed;
  }
}

// Voices long enough that the MIDI file outgrows a small one, so that its
// room is made ahead: side by side (written track by track), in order and
// from the event text by the converter program, the same bytes.
TEST_F(VoicesTest, LongVoicesGiveTheSameFileEveryWay) {
  const std::vector<std::string> lines = {"L04O4C", "MLL04O4CMN", "MLL08O4DMN",
                                          "P04",    "L08O4D.",    "L16O5E"};
  std::mt19937 random(7);
  std::vector<std::string> scores;
  for (int v = 1; v <= 4; ++v) {
    std::string score = "1       120\r\n";
    for (int i = 0; i < 6000; ++i) score += lines[random() % lines.size()] + "\r\n";
    const std::string name = "V" + std::to_string(v) + ".MUS";
    dir_.WriteFile(name, score + "END\r\n");
    scores.push_back(dir_.path() + "/" + name);
  }
  const ProgramResult side_by_side = Mus(scores, {});
  ASSERT_EQ(side_by_side.status, 0) << side_by_side.err;
  const std::string midi = Midi();
  EXPECT_GT(midi.size(), size_t{64} * 1024);
  {
    const OneProcessor one_processor;
    EXPECT_EQ(Mus(scores, {}).status, 0);
  }
  EXPECT_EQ(Midi(), midi);
  // The piano roll reads the file's bytes in one piece, joined from the
  // tracks converted side by side: the same picture as from the bytes in
  // order, and the same file written beside it.
  const std::string roll = dir_.path() + "/p.svg";
  EXPECT_EQ(Mus(scores, {"--roll", roll}).status, 0);
  EXPECT_EQ(Midi(), midi);
  const std::string side_by_side_roll = dir_.ReadFile("p.svg");
  {
    const OneProcessor one_processor;
    EXPECT_EQ(Mus(scores, {"--roll", roll}).status, 0);
  }
  EXPECT_EQ(dir_.ReadFile("p.svg"), side_by_side_roll);
  const std::string events = dir_.path() + "/p.txt";
  EXPECT_EQ(Mus(scores, {"--events", events}).status, 0);
  EXPECT_EQ(Midi(), midi);
  const std::string converted = dir_.path() + "/q.mid";
  EXPECT_EQ(RunProgram({BuiltProgram("t2mf"), events, converted}, "").status, 0);
  EXPECT_EQ(dir_.ReadFile("q.mid"), midi);
}

// A score on standard input ("-") is read side by side as in order, here
// tied into from the voice before.
TEST_F(VoicesTest, ScoreFromStandardInput) {
  dir_.WriteFile("V1.MUS", "1       120\r\nL04OxC\r\nMLL04O4CMN\r\nEND\r\n");
  const std::vector<std::string> scores = {dir_.path() + "/V1.MUS", "-"};
  const std::string input = "1       120\r\nL04O5C\r\nL08O4C\r\nEND\r\n";
  std::vector<std::string> args = {BuiltProgram("mus"), "-o", dir_.path() + "/p.mid"};
  args.insert(args.end(), scores.begin(), scores.end());
  const ProgramResult side_by_side = RunProgram(args, input);
  const std::string side_by_side_midi = Midi();
  EXPECT_EQ(side_by_side.status, 0) << side_by_side.err;
  EXPECT_NE(side_by_side.err.find("tie to another octave"), std::string::npos) << side_by_side.err;
  const OneProcessor one_processor;
  const ProgramResult in_order = RunProgram(args, input);
  EXPECT_EQ(side_by_side.err, in_order.err);
  EXPECT_EQ(side_by_side_midi, Midi());
}

// The warnings that compare a voice with the first come where the voice
// in order tells them: after its header line's own, before the rest.
TEST_F(VoicesTest, WarningsComparingVoicesComeInTheirPlace) {
  std::vector<std::string> scores;
  for (int v = 1; v <= 9; ++v) {
    const std::string name = "V" + std::to_string(v) + ".MUS";
    dir_.WriteFile(name, "1       120\r\nL04O4C\r\nEND\r\n");
    scores.push_back(dir_.path() + "/" + name);
  }
  dir_.WriteFile("V10.MUS", "3/4     120\r\nL04OxC\r\nL08O4C\r\nEND\r\n");
  scores.push_back(dir_.path() + "/V10.MUS");
  const std::string v10 = "mus: " + scores.back();
  const std::string expected =
      v10 +
      ":1:1: warning: the bar is no usual meter: bar length \"3/4  \" gives 12/4, tempo field "
      "\"     120\" gives division 240; the bar length counts whole notes (1 for 4/4, 0.75 for "
      "3/4)\n" +
      v10 +
      ":1:1: warning: this voice's header gives bar length 3 and division 240, the first "
      "voice's 1 and 240: the voices drift apart\n" +
      v10 +
      ": warning: track 10 plays on channel 10, the General MIDI drum channel; give it another "
      "channel with -c\n" +
      v10 +
      ":2:5: warning: octave digit \"x\" in column 5 is not a digit: read as 0, so this plays "
      "note=C1\n" +
      v10 +
      ":4: warning: this voice ends at tick 180, the first voice at tick 120: the voices of one "
      "piece should end together\n";
  EXPECT_EQ(Mus(scores, {}).err, expected);
  const OneProcessor one_processor;
  EXPECT_EQ(Mus(scores, {}).err, expected);
}

}  // namespace
}  // namespace mus
