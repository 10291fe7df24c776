// Writes an indented XML document element by element into a text buffer
// that is handed on in pieces, escaping every text and attribute value.
// Texts are bytes from score names and preludes, shown as the console shows
// them: bytes 128 to 255 as code page 437 characters, control bytes as their
// pictures. Requires every Open to be matched by a Close before Finish.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace mus::notation {

using XmlAttributes = std::vector<std::pair<std::string_view, std::string>>;

// Receives the document in pieces, in order.
using TextSink = std::function<void(std::string_view)>;

// `text` as XML character data or attribute value in UTF-8.
std::string XmlEscaped(std::string_view text);

class XmlWriter {
 public:
  explicit XmlWriter(TextSink sink) : sink_(std::move(sink)) {}

  // Writes a raw line of the prologue (declaration, DOCTYPE).
  void Prologue(std::string_view line);
  void Open(std::string_view tag, const XmlAttributes& attributes = {});
  void Close();
  void Leaf(std::string_view tag, std::string_view text, const XmlAttributes& attributes = {});
  // A leaf whose text begins on a line of its own: a line break, then `text`.
  void LineLeaf(std::string_view tag, std::string_view text, const XmlAttributes& attributes = {});
  void Empty(std::string_view tag, const XmlAttributes& attributes = {});
  // Hands on what is left in the buffer.
  void Finish();

 private:
  void StartTag(std::string_view tag, const XmlAttributes& attributes);
  // <tag attributes>, `lead` as it stands, `text` escaped, </tag>.
  void WriteLeaf(std::string_view tag, std::string_view lead, std::string_view text,
                 const XmlAttributes& attributes);
  void Indent();
  void FlushWhenFull();

  TextSink sink_;
  std::string buffer_;
  std::vector<std::string> open_;
};

}  // namespace mus::notation
