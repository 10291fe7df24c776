// The voices of one piece converted side by side give the bytes of the
// conversion in order (which keeping the event text forces): on generated
// pieces whose tracks lean on what the track before leaves (a held
// note-off, a tie across tracks, lines that use the fields of the last
// note line, tracks without notes), and with failures in them.
#include <gtest/gtest.h>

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
  const std::vector<std::string> lines = {"L04O4C", "MLL04O4CMN", "MLL08O4DMN", "P04",    "C",
                                          "D",      "L08O4D.",    "MLL04O5CMN", "L04O4C$"};
  const std::vector<std::string> bad = {"L04O4H", "M1"};
  auto pick = [&random](size_t n) { return static_cast<size_t>(random() % n); };
  std::string score = "1       120\r\n-  voice\r\n\r\n";
  const size_t count = pick(6);
  for (size_t i = 0; i < count; ++i) {
    score += (faults && pick(12) == 0 ? bad[pick(bad.size())] : lines[pick(lines.size())]) + "\r\n";
  }
  return score + "END\r\n";
}

class VoicesTest : public ::testing::Test {
 protected:
  ProgramResult Mus(const std::vector<std::string>& scores, bool keep_events) {
    // Quiet, as warnings would keep the voices in order.
    std::vector<std::string> args = {BuiltProgram("mus"), "-q", "-o", dir_.path() + "/p.mid"};
    if (keep_events) args.insert(args.end(), {"--events", dir_.path() + "/p.txt"});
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
    const size_t voices = 2 + random() % 7;
    for (size_t v = 0; v < voices; ++v) {
      const std::string name = "V" + std::to_string(v + 1) + ".MUS";
      dir_.WriteFile(name, CarryingScore(random, faults));
      scores.push_back(dir_.path() + "/" + name);
    }
    const ProgramResult side_by_side = Mus(scores, false);
    const std::string side_by_side_midi = Midi();
    const ProgramResult in_order = Mus(scores, true);
    EXPECT_EQ(side_by_side.status, in_order.status) << "seed " << seed;
    EXPECT_EQ(side_by_side.out, in_order.out) << "seed " << seed;
    EXPECT_EQ(side_by_side.err, in_order.err) << "seed " << seed;
    EXPECT_EQ(side_by_side_midi, Midi()) << "seed " << seed;
  }
}

}  // namespace
}  // namespace mus
