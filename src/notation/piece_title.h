// The title of a piece: the text given with --title, else the first prelude
// line of the first score that says anything, without its leading mark
// ('-', '+', '#' or 'b') and blanks. For every output that names the piece.
// Requires nothing; a score that cannot be read gives no title.
#pragma once

#include <string>
#include <string_view>

namespace mus::notation {

struct PieceTitleText {
  std::string title;     // before the first ": " of the line, or all of it
  std::string subtitle;  // after it; empty when there is none
};

// The title of the piece whose first score file is `first_score_path`;
// `title_option` wins when it is not empty. The subtitle comes only from
// the prelude.
PieceTitleText PieceTitle(std::string_view title_option, const std::string& first_score_path);

// The title from the text of a score (its header line, then its lines).
PieceTitleText TitleOfScoreText(std::string_view score_text);

}  // namespace mus::notation
