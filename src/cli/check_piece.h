// Every problem of one piece of the command line, as data: the failure its
// conversion would stop at, the further failures the same rules meet when
// they go on after it, and the warnings. Writes nothing. Requires a plan
// from PlanPieces.
#pragma once

#include <vector>

#include "cli/diagnostic.h"
#include "cli/job_plan.h"

namespace mus {

// The problems of `piece` converted with `tempo_multiplier`, in the order
// of its scores and their lines, except that the failure the conversion
// stops at comes before every other error. No error: the piece converts.
// Raises RunTimeError::Break() once interrupted.
std::vector<Diagnostic> CheckPiece(const PiecePlan& piece, float tempo_multiplier);

// CheckPiece for a piece whose conversion is known to succeed (it has just
// converted): the conversion is not run again.
std::vector<Diagnostic> CheckConvertedPiece(const PiecePlan& piece, float tempo_multiplier);

// Whether track i + 1 of `piece` was given its channel, for the warnings.
std::vector<bool> ExplicitChannels(const PiecePlan& piece);

}  // namespace mus
