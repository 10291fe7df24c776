#include "cli/piece_title.h"

#include <fstream>

#include "score/score_header.h"

namespace mus {

namespace {

// The prelude is read from at most this much of the score.
constexpr std::streamsize kTitleReach = 1 << 16;

// Splits `text` into lines as the score reader does: CR ends a line and
// the byte after it is skipped, LF ends a line, Ctrl-Z ends the score.
class Lines {
 public:
  explicit Lines(std::string text) : text_(std::move(text)) {}

  bool Next(std::string& line) {
    if (at_ >= text_.size() || text_[at_] == '\x1a') return false;
    const size_t end = text_.find_first_of("\r\n\x1a", at_);
    line = text_.substr(at_, end == std::string::npos ? std::string::npos : end - at_);
    if (end == std::string::npos) {
      at_ = text_.size();
    } else {
      at_ = end + (text_[end] == '\r' ? 2 : text_[end] == '\n' ? 1 : 0);
    }
    return true;
  }

 private:
  std::string text_;
  size_t at_ = 0;
};

std::string Trimmed(const std::string& text) {
  const size_t first = text.find_first_not_of(" \t");
  if (first == std::string::npos) return {};
  return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

std::string ReadStart(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::string text(static_cast<size_t>(kTitleReach), '\0');
  in.read(text.data(), kTitleReach);
  text.resize(static_cast<size_t>(in.gcount()));
  return text;
}

}  // namespace

std::string PieceTitle(const std::string& score_path) {
  Lines lines(ReadStart(score_path));
  std::string line;
  if (!lines.Next(line)) return {};  // the header line
  while (lines.Next(line) && IsPreludeLine(line)) {
    std::string title = line.empty() ? "" : Trimmed(line.substr(1));
    if (!title.empty()) return title;
  }
  return {};
}

}  // namespace mus
