/*
 * Builds the document in one string and passes it to the sink in large pieces. The stack of open
 * tags supplies both the indentation and the names of the end tags, so calls must nest properly.
 * Finish hands on the remainder but closes no element.
 */
#include "notation/xml_writer.h"

#include "previews/xml_text.h"

namespace mus::notation {
namespace {

// The buffer goes to the sink once it holds this much.
constexpr size_t kFlushSize = 1 << 20;

}  // namespace

std::string XmlEscaped(std::string_view text) { return previews::XmlText(text); }

void XmlWriter::Prologue(std::string_view line) {
  buffer_ += line;
  buffer_ += '\n';
}

void XmlWriter::Open(std::string_view tag, const XmlAttributes& attributes) {
  StartTag(tag, attributes);
  buffer_ += ">\n";
  // Pushed after the start tag is written, so that the tag stands at its parent's depth and only
  // its children are indented further. The stack keeps its own copy, as the caller's view may be
  // gone by Close.
  open_.emplace_back(tag);
}

// Needs an open element: the stack must not be empty. The tag is popped before Indent so that the
// end tag lines up with its start tag.
void XmlWriter::Close() {
  const std::string tag = std::move(open_.back());
  open_.pop_back();
  Indent();
  buffer_ += "</";
  buffer_ += tag;
  buffer_ += ">\n";
  // The size is checked only here, so leaves written in one element collect in the buffer until an
  // element closes.
  FlushWhenFull();
}

void XmlWriter::Leaf(std::string_view tag, std::string_view text, const XmlAttributes& attributes) {
  WriteLeaf(tag, "", text, attributes);
}

void XmlWriter::LineLeaf(std::string_view tag, std::string_view text,
                         const XmlAttributes& attributes) {
  // The line break goes in as `lead`, which is not escaped; as part of the text its ampersand
  // would be.
  WriteLeaf(tag, "&#10;", text, attributes);
}

void XmlWriter::WriteLeaf(std::string_view tag, std::string_view lead, std::string_view text,
                          const XmlAttributes& attributes) {
  StartTag(tag, attributes);
  buffer_ += '>';
  buffer_ += lead;
  buffer_ += XmlEscaped(text);
  buffer_ += "</";
  buffer_ += tag;
  buffer_ += ">\n";
}

void XmlWriter::Empty(std::string_view tag, const XmlAttributes& attributes) {
  StartTag(tag, attributes);
  buffer_ += "/>\n";
}

void XmlWriter::Finish() {
  if (!buffer_.empty()) sink_(buffer_);
  buffer_.clear();
}

void XmlWriter::StartTag(std::string_view tag, const XmlAttributes& attributes) {
  Indent();
  buffer_ += '<';
  buffer_ += tag;
  for (const auto& [name, value] : attributes) {
    buffer_ += ' ';
    buffer_ += name;
    buffer_ += "=\"";
    buffer_ += XmlEscaped(value);
    buffer_ += '"';
  }
}

void XmlWriter::Indent() { buffer_.append(2 * open_.size(), ' '); }

void XmlWriter::FlushWhenFull() {
  if (buffer_.size() < kFlushSize) return;
  // The view is good only during the call, since the buffer is cleared right after.
  sink_(buffer_);
  buffer_.clear();
}

}  // namespace mus::notation
