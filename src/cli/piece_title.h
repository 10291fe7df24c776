// The title a piece is shown with: the first prelude line of its first
// score without its marker and the blanks around it ("-  MORNING" gives
// "MORNING"). Requires nothing; a score that cannot be read has none.
#pragma once

#include <string>

namespace mus {

// The title of the piece whose first score is at `score_path`; empty when
// its prelude has no line with text.
std::string PieceTitle(const std::string& score_path);

}  // namespace mus
