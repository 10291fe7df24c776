/*
 * Words a decision that has already been made as report lines. The piece is named by its joined
 * score paths; a skip returns a single line at once, while a conversion gets one line for each
 * planned output, and none if there are no outputs.
 */
#include "cli/dry_run.h"

#include <cstdio>

namespace mus {

namespace {

// The path with control bytes and DEL as "\xNN", so each line stays one
// line on a terminal.
std::string Shown(const std::string& path) {
  std::string shown;
  for (char c : path) {
    // Where char is signed, bytes from 0x80 up are negative and would pass the test for below 32;
    // the cast keeps UTF-8 names unescaped.
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 32 || byte == 127) {
      char escape[8];
      std::snprintf(escape, sizeof escape, "\\x%02x", byte);
      shown += escape;
    } else {
      shown += c;
    }
  }
  return shown;
}

std::string ScoresOf(const PiecePlan& piece) {
  std::string scores;
  for (const TrackPlan& track : piece.tracks) {
    if (!scores.empty()) scores += ", ";
    scores += Shown(track.score_path);
  }
  return scores;
}

}  // namespace

std::string DryRunLines(const PiecePlan& piece, const PieceDecision& decision) {
  const std::string scores = ScoresOf(piece);
  switch (decision.action) {
    case PieceAction::kUpToDate:
      return scores + ": would skip, up to date\n";
    case PieceAction::kSkip:
      return scores + ": would skip, " + Shown(decision.existing) + " exists\n";
    case PieceAction::kConvert:
      break;
  }
  std::string lines;
  for (const PlannedOutput& output : decision.outputs) {
    lines += scores + ": would write " + Shown(output.path);
    // The reason is optional; when empty, its brackets are left out too.
    if (!output.reason.empty()) lines += " (" + Shown(output.reason) + ")";
    lines += "\n";
  }
  return lines;
}

}  // namespace mus
