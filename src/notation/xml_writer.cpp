#include "notation/xml_writer.h"

#include <cstdint>

namespace mus::notation {
namespace {

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";

// The length of the valid UTF-8 sequence at the start of `text`, 0 if none.
size_t Utf8SequenceLength(std::string_view text) {
  const auto byte = [&](size_t i) { return static_cast<uint8_t>(text[i]); };
  const uint8_t lead = byte(0);
  size_t length = lead < 0x80                    ? 1
                  : lead >= 0xC2 && lead <= 0xDF ? 2
                  : lead >= 0xE0 && lead <= 0xEF ? 3
                  : lead >= 0xF0 && lead <= 0xF4 ? 4
                                                 : 0;
  if (length == 0 || length > text.size()) return 0;
  for (size_t i = 1; i < length; ++i) {
    if ((byte(i) & 0xC0) != 0x80) return 0;
  }
  // Overlong forms, surrogates and code points above U+10FFFF.
  if (length == 3 && ((lead == 0xE0 && byte(1) < 0xA0) || (lead == 0xED && byte(1) >= 0xA0))) {
    return 0;
  }
  if (length == 4 && ((lead == 0xF0 && byte(1) < 0x90) || (lead == 0xF4 && byte(1) >= 0x90))) {
    return 0;
  }
  return length;
}

}  // namespace

std::string XmlEscaped(std::string_view text) {
  std::string escaped;
  while (!text.empty()) {
    const size_t length = Utf8SequenceLength(text);
    const char first = text[0];
    if (length == 0 || (length == 1 && static_cast<uint8_t>(first) < 0x20 && first != '\t' &&
                        first != '\n' && first != '\r')) {
      escaped += kReplacement;
      text.remove_prefix(1);
      continue;
    }
    switch (first) {
      case '&':
        escaped += "&amp;";
        break;
      case '<':
        escaped += "&lt;";
        break;
      case '>':
        escaped += "&gt;";
        break;
      case '"':
        escaped += "&quot;";
        break;
      case '\'':
        escaped += "&apos;";
        break;
      default:
        escaped += text.substr(0, length);
    }
    text.remove_prefix(length);
  }
  return escaped;
}

void XmlWriter::Prologue(std::string_view line) { out_ << line << '\n'; }

void XmlWriter::Open(std::string_view tag, const XmlAttributes& attributes) {
  StartTag(tag, attributes);
  out_ << ">\n";
  open_.emplace_back(tag);
}

void XmlWriter::Close() {
  const std::string tag = open_.back();
  open_.pop_back();
  out_ << std::string(2 * open_.size(), ' ') << "</" << tag << ">\n";
}

void XmlWriter::Leaf(std::string_view tag, std::string_view text, const XmlAttributes& attributes) {
  StartTag(tag, attributes);
  out_ << '>' << XmlEscaped(text) << "</" << tag << ">\n";
}

void XmlWriter::Empty(std::string_view tag, const XmlAttributes& attributes) {
  StartTag(tag, attributes);
  out_ << "/>\n";
}

void XmlWriter::StartTag(std::string_view tag, const XmlAttributes& attributes) {
  out_ << std::string(2 * open_.size(), ' ') << '<' << tag;
  for (const auto& [name, value] : attributes)
    out_ << ' ' << name << "=\"" << XmlEscaped(value) << '"';
}

}  // namespace mus::notation
