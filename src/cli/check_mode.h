// `mus --check`: every problem of every piece of the command line printed
// on standard output, in the order of the pieces, their scores and lines,
// then a summary. Nothing is written. Requires a plan from PlanPieces.
#pragma once

#include <vector>

#include "cli/cli_options.h"
#include "cli/job_plan.h"

namespace mus {

// Returns the exit status: 0 without errors (warnings allowed, unless
// --strict), 1 with any, 128 + the signal once interrupted.
int RunCheckMode(const CommandLineOptions& options, const std::vector<PiecePlan>& pieces);

}  // namespace mus
