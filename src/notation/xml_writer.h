// Writes an indented XML document element by element, escaping every text
// and attribute value. Texts are bytes from score names and answers: what is
// not valid UTF-8, and control characters XML cannot hold, become U+FFFD.
// Requires every Open to be matched by a Close before the writer goes.
#pragma once

#include <ostream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace mus::notation {

using XmlAttributes = std::vector<std::pair<std::string_view, std::string>>;

// `text` as XML character data or attribute value in UTF-8.
std::string XmlEscaped(std::string_view text);

class XmlWriter {
 public:
  explicit XmlWriter(std::ostream& out) : out_(out) {}

  // Writes a raw line of the prologue (declaration, DOCTYPE).
  void Prologue(std::string_view line);
  void Open(std::string_view tag, const XmlAttributes& attributes = {});
  void Close();
  void Leaf(std::string_view tag, std::string_view text, const XmlAttributes& attributes = {});
  void Empty(std::string_view tag, const XmlAttributes& attributes = {});

 private:
  void StartTag(std::string_view tag, const XmlAttributes& attributes);

  std::ostream& out_;
  std::vector<std::string> open_;
};

}  // namespace mus::notation
