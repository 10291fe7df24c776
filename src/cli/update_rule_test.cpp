/*
 * Tests DecidePiece on scratch files with set modification times, and DryRunLines on decisions
 * built by hand. For the first, each case plans a piece with a MIDI file and a roll, Decide()
 * flattens the decision into an Outcome, and the outcome is compared as a whole. The files' times
 * are fixed before any case runs, so the cases share them and need no order.
 */
#include "cli/update_rule.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "cli/dry_run.h"
#include "support/scratch_directory.h"

namespace mus {
namespace {

using test_support::ScratchDirectory;

// A file of the scratch directory, made with its modification time
// `seconds` (and `nanoseconds`) after the epoch.
void MakeFileAt(const ScratchDirectory& dir, const std::string& name, time_t seconds,
                long nanoseconds = 0) {
  dir.WriteFile(name, "x");
  // The first entry is the access time and the second the modification time, the one the rule
  // reads; nanoseconds are set too, because the rule compares them.
  const timespec times[2] = {{seconds, nanoseconds}, {seconds, nanoseconds}};
  ASSERT_EQ(utimensat(AT_FDCWD, dir.Path(name).c_str(), times, 0), 0);
}

struct Outcome {
  PieceAction action;
  std::string midi_reason;
  std::string roll_reason;
  std::string existing;
};

Outcome Decide(const PiecePlan& piece, bool update, bool no_clobber) {
  CommandLineOptions options;
  options.update = update;
  options.no_clobber = no_clobber;
  PieceDecision decision = DecidePiece(piece, options);
  // This expectation does not stop the test, so the lines below use at(), which throws on a
  // missing output instead of reading past the end.
  EXPECT_EQ(decision.outputs.size(), 2u);
  EXPECT_EQ(decision.outputs.at(0).path, piece.midi_path);
  return {decision.action, decision.outputs.at(0).reason, decision.outputs.at(1).reason,
          decision.existing};
}

// EXPECT_EQ finds this operator and PrintTo through the namespace of Outcome, so both must stay
// beside it.
bool operator==(const Outcome& a, const Outcome& b) {
  return a.action == b.action && a.midi_reason == b.midi_reason && a.roll_reason == b.roll_reason &&
         a.existing == b.existing;
}

void PrintTo(const Outcome& o, std::ostream* out) {
  *out << static_cast<int>(o.action) << " '" << o.midi_reason << "' '" << o.roll_reason << "' '"
       << o.existing << "'";
}

TEST(UpdateRuleTest, OutputsAgainstTheNewestScore) {
  ScratchDirectory dir;
  MakeFileAt(dir, "a.mus", 100);
  MakeFileAt(dir, "b.mus", 200, 5);
  MakeFileAt(dir, "old.mid", 200, 4);  // a nanosecond before b.mus
  MakeFileAt(dir, "same.mid", 200, 5);
  MakeFileAt(dir, "new.svg", 300);
  // By default the piece has both scores, and b.mus, at 200 s and 5 ns, is the newest: it is the
  // one that reasons name, though a.mus is listed first.
  auto piece = [&dir](const std::string& midi, const std::string& roll,
                      const std::vector<std::string>& scores = {"a.mus", "b.mus"}) {
    PiecePlan plan;
    // The device keeps its real path; under the scratch directory it would be just a missing file,
    // which gives the same reason without testing the device rule.
    plan.midi_path = midi == "/dev/null" ? midi : dir.Path(midi);
    plan.roll_path = dir.Path(roll);
    for (const std::string& score : scores) {
      // Standard input is recognised only as a bare "-", so it must not get the directory in
      // front.
      plan.tracks.push_back({score == "-" ? score : dir.Path(score), "", {}});
    }
    return plan;
  };
  const std::string older = "older than " + dir.Path("b.mus");
  const Outcome convert{PieceAction::kConvert, "", "", ""};
  const Outcome up_to_date{PieceAction::kUpToDate, "", "", ""};
  // Without -u the reasons are cleared, so a missing MIDI file leaves no "missing" here; the roll
  // that exists is enough to skip the whole piece.
  const Outcome clobbers_roll{PieceAction::kSkip, "", "", dir.Path("new.svg")};
  // With both flags, -u is settled first: the last case is up to date, not skipped, yet still
  // carries same.mid in existing, which is filled in before the action is chosen. In the case
  // before it the missing MIDI file makes the piece out of date, so -n decides and skips it.
  const struct Case {
    PiecePlan piece;
    bool update, no_clobber;
    Outcome outcome;
  } cases[] = {
      {piece("old.mid", "new.svg"), false, false, convert},
      {piece("same.mid", "new.svg"), true, false, up_to_date},  // the same time is not older
      {piece("old.mid", "new.svg"), true, false, {PieceAction::kConvert, older, "", ""}},
      {piece("none.mid", "new.svg"), true, false, {PieceAction::kConvert, "missing", "", ""}},
      // A device is written, never replaced: never up to date, never clobbered.
      {piece("/dev/null", "new.svg"), true, false, {PieceAction::kConvert, "missing", "", ""}},
      {piece("same.mid", "new.svg", {"a.mus", "-"}),
       true,
       false,
       {PieceAction::kConvert, "older than standard input", "older than standard input", ""}},
      {piece("same.mid", "new.svg", {"gone.mus"}),
       true,
       false,
       {PieceAction::kConvert, "older than " + dir.Path("gone.mus"),
        "older than " + dir.Path("gone.mus"), ""}},
      {piece("none.mid", "none.svg"), false, true, convert},
      {piece("/dev/null", "none.svg"), false, true, convert},
      {piece("none.mid", "new.svg"), false, true, clobbers_roll},
      {piece("none.mid", "new.svg"),
       true,
       true,
       {PieceAction::kSkip, "missing", "", dir.Path("new.svg")}},
      {piece("same.mid", "new.svg"),
       true,
       true,
       {PieceAction::kUpToDate, "", "", dir.Path("same.mid")}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Decide(c.piece, c.update, c.no_clobber), c.outcome)
        << c.piece.midi_path << " -u " << c.update << " -n " << c.no_clobber;
  }
}

TEST(DryRunTest, EachFileOrWhyThePieceIsSkipped) {
  PiecePlan piece;
  piece.midi_path = "song.mid";
  // The path holds a raw escape byte, which must come out as the four visible characters \x1b and
  // never reach a terminal as it is.
  piece.roll_path = "rolls/so\x1bng.svg";
  piece.tracks = {{"tune.mus", "tune", {}}, {"-", "stdin", {}}};
  PieceDecision convert{
      PieceAction::kConvert, {{"song.mid", "missing"}, {"rolls/so\x1bng.svg", ""}}, ""};
  EXPECT_EQ(DryRunLines(piece, convert),
            "tune.mus, -: would write song.mid (missing)\n"
            "tune.mus, -: would write rolls/so\\x1bng.svg\n");
  // The outputs are passed here too, but a skipped piece gets one line, without their paths or
  // reasons.
  EXPECT_EQ(DryRunLines(piece, {PieceAction::kUpToDate, convert.outputs, ""}),
            "tune.mus, -: would skip, up to date\n");
  EXPECT_EQ(DryRunLines(piece, {PieceAction::kSkip, convert.outputs, "song.mid"}),
            "tune.mus, -: would skip, song.mid exists\n");
}

}  // namespace
}  // namespace mus
