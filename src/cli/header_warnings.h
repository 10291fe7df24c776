// Warnings about a score's header line: input that converts but probably
// does not give the bar and division that were meant (fields that share
// columns, tabs, letters, a byte-order mark, a bar that is no usual meter,
// a time signature of 0). Requires the header as ReadScoreHeader read it.
#pragma once

#include <string_view>
#include <vector>

#include "cli/diagnostic.h"
#include "score/score_header.h"

namespace mus {

// Appends the warnings of `line`, the header line of the score `path`,
// which gave `header`.
void AddHeaderWarnings(std::string_view path, std::string_view line, const ScoreHeader& header,
                       std::vector<Diagnostic>& warnings);

}  // namespace mus
