/*
 * Makes text fit for the pages: HTML escaping is passed on to previews::XmlText, while JavaScript
 * strings are built here. JsString walks its input from the front, ASCII one byte at a time and
 * anything higher by the length Utf8SequenceLength reports. Each step removes at least one byte,
 * so the loop ends on malformed input too.
 */
#include "pages/html_text.h"

#include <cstdint>
#include <cstdio>

#include "previews/xml_text.h"

namespace pages {
namespace {

// The length of the UTF-8 sequence at the start of `text`, 0 when it is no
// valid sequence (overlong forms, surrogates and code points past U+10FFFF
// included).
size_t Utf8SequenceLength(std::string_view text) {
  // Reads the first byte unchecked, so `text` must not be empty; the loop in JsString sees to
  // that.
  const auto lead = static_cast<uint8_t>(text[0]);
  size_t length = 0;
  uint32_t code = 0;
  // C0 and C1 could only begin overlong two-byte forms; starting at C2 is why the overlong test
  // below skips length 2.
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
    code = lead & 0x1Fu;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    code = lead & 0x0Fu;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    code = lead & 0x07u;
  } else {
    return 0;
  }
  if (text.size() < length) return 0;
  for (size_t i = 1; i < length; ++i) {
    const auto next = static_cast<uint8_t>(text[i]);
    if ((next & 0xC0u) != 0x80u) return 0;
    // Each continuation byte adds six bits: E2 80 A8 goes 0x2, 0x80, 0x2028.
    code = code << 6 | (next & 0x3Fu);
  }
  const bool overlong = (length == 3 && code < 0x800) || (length == 4 && code < 0x10000);
  const bool surrogate = code >= 0xD800 && code <= 0xDFFF;
  if (overlong || surrogate || code > 0x10FFFF) return 0;
  return length;
}

std::string UnicodeEscape(unsigned code) {
  // Holds a backslash, 'u', four digits and the terminator, seven bytes, for codes up to 0xFFFF.
  char escape[8];
  std::snprintf(escape, sizeof escape, "\\u%04x", code);
  return escape;
}

}  // namespace

std::string HtmlText(std::string_view bytes) { return previews::XmlText(bytes); }

std::string JsString(std::string_view utf8) {
  std::string out = "\"";
  out.reserve(utf8.size() + 2);
  while (!utf8.empty()) {
    const char c = utf8.front();
    const auto byte = static_cast<uint8_t>(c);
    if (byte < 0x80) {
      if (c == '"' || c == '\\') {
        out += '\\';
        out += c;
      } else if (c == '\n') {
        out += "\\n";
      } else if (byte < 0x20 || byte == 0x7F || c == '<' || c == '>' || c == '&') {
        out += UnicodeEscape(byte);
      } else {
        out += c;
      }
      utf8.remove_prefix(1);
      continue;
    }
    const size_t length = Utf8SequenceLength(utf8);
    if (length == 0) {
      out += "\\ufffd";
      utf8.remove_prefix(1);
    } else if (utf8.substr(0, length) == "\u2028" || utf8.substr(0, length) == "\u2029") {
      out += UnicodeEscape(utf8[2] == '\xA8' ? 0x2028 : 0x2029);
      utf8.remove_prefix(length);
    } else {
      out.append(utf8.substr(0, length));
      utf8.remove_prefix(length);
    }
  }
  return out + "\"";
}

}  // namespace pages
