/*
 * Finds a title and subtitle by reading the start of a score as text. NextLine consumes the view
 * line by line, TitleOfScoreText skips the header and walks the prelude, and Split divides the
 * first line with text after its mark. Everything works on views into one buffer until Split
 * copies the parts into strings.
 */
#include "notation/piece_title.h"

#include <fstream>

namespace mus::notation {
namespace {

// The header line and a prelude are short: this much holds them.
constexpr size_t kPreludeBytes = size_t{64} * 1024;
constexpr std::string_view kBlanks = " \t";

bool IsPreludeMark(char c) { return c == '-' || c == '+' || c == '#' || c == 'b'; }

std::string_view Trimmed(std::string_view text) {
  const size_t first = text.find_first_not_of(kBlanks);
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(kBlanks) - first + 1);
}

// The next line of `text` without its line end; a Ctrl-Z ends the text.
std::string_view NextLine(std::string_view& text) {
  // With neither mark found, `end` is npos and the substr takes all that is left.
  const size_t end = text.find_first_of("\n\x1A");
  std::string_view line = text.substr(0, end);
  if (end == std::string_view::npos || text[end] == '\x1A') {
    text = {};
  } else {
    text.remove_prefix(end + 1);
  }
  if (line.ends_with('\r')) line.remove_suffix(1);
  return line;
}

PieceTitleText Split(std::string_view line) {
  const size_t colon = line.find(": ");
  // A line with nothing before the colon stays whole, so a subtitle never comes without a title.
  if (colon == std::string_view::npos || Trimmed(line.substr(0, colon)).empty()) {
    return {std::string(line), ""};
  }
  // The blank after the colon is trimmed away here. In "Ratio 3:2 and 1: 2" the first colon has no
  // blank after it, so the split falls at the second.
  return {std::string(Trimmed(line.substr(0, colon))),
          std::string(Trimmed(line.substr(colon + 1)))};
}

}  // namespace

PieceTitleText TitleOfScoreText(std::string_view score_text) {
  NextLine(score_text);  // the header line
  while (!score_text.empty()) {
    const std::string_view line = NextLine(score_text);
    // The first non-empty line without a mark ends the prelude; empty lines are passed over.
    if (!line.empty() && !IsPreludeMark(line.front())) break;
    if (line.empty()) continue;
    const std::string_view text = Trimmed(line.substr(1));
    if (!text.empty()) return Split(text);
  }
  return {};
}

PieceTitleText PieceTitle(std::string_view title_option, const std::string& first_score_path) {
  if (!title_option.empty()) return {std::string(title_option), ""};
  std::ifstream score(first_score_path, std::ios::binary);
  std::string text(kPreludeBytes, '\0');
  score.read(text.data(), static_cast<std::streamsize>(text.size()));
  // A file that did not open leaves gcount at 0, so the text becomes empty and so does the title.
  // For a short file this cuts off the unused zero bytes.
  text.resize(static_cast<size_t>(score.gcount()));
  return TitleOfScoreText(text);
}

}  // namespace mus::notation
