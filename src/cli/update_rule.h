// Whether a planned piece is converted under -u (only when an output is
// missing or older than a score) and -n (never replace an output), decided
// from the files' modification times before any work. A device or a FIFO
// named as an output is written, not replaced: it counts as missing.
#pragma once

#include <string>
#include <vector>

#include "cli/cli_options.h"
#include "cli/job_plan.h"

namespace mus {

enum class PieceAction {
  kConvert,
  kUpToDate,  // -u: every output is there, none older than a score
  kSkip,      // -n: an output is there and would be replaced
};

// One output of a piece and why it is written.
struct PlannedOutput {
  std::string path;
  std::string reason;  // with -u: "missing" or "older than SCORE"; else empty
};

struct PieceDecision {
  PieceAction action = PieceAction::kConvert;
  std::vector<PlannedOutput> outputs;  // every file the piece asks for, MIDI first
  std::string existing;                // kSkip: the output that is there
};

// Decides `piece` under `options`' -u and -n (neither: convert). A score
// read from standard input, or missing, is newer than every output.
PieceDecision DecidePiece(const PiecePlan& piece, const CommandLineOptions& options);

}  // namespace mus
