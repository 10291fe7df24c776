// --dry-run: what a run would write, one line for each file, or why it
// would skip a piece (-u, -n), named by the piece's scores. Writes no file
// and reads no score.
#pragma once

#include <string>

#include "cli/job_plan.h"
#include "cli/update_rule.h"

namespace mus {

// The lines of one piece, each ending in "\n":
//   "tune.mus: would write tune.mid"            (with -u: " (missing)", ...)
//   "tune.mus: would skip, up to date"          (-u)
//   "tune.mus: would skip, tune.mid exists"     (-n)
// A piece of several scores is named "tune.mus, bass.mus". Control bytes
// in a path are shown escaped ("\x1b").
std::string DryRunLines(const PiecePlan& piece, const PieceDecision& decision);

}  // namespace mus
