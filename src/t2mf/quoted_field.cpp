/*
 * Builds the quoted form byte by byte: Quoted() adds the quotes and AppendEscaped() decides how
 * each byte appears between them.
 */
#include "t2mf/quoted_field.h"

#include <cstdint>

namespace t2mf {
namespace {

constexpr char kHexDigits[] = "0123456789abcdef";

void AppendEscaped(uint8_t byte, std::string& out) {
  switch (byte) {
    case '\t':
      out += "\\t";
      return;
    case '\n':
      out += "\\n";
      return;
    case '\r':
      out += "\\r";
      return;
    case '\\':
      out += "\\\\";
      return;
    default:
      break;
  }
  // Needs the unsigned byte that Quoted() casts to; it also keeps the table index below within
  // 0-15.
  if (byte >= 32 && byte < 127) {
    out += static_cast<char>(byte);
    return;
  }
  out += "\\x";
  out += kHexDigits[byte >> 4];
  out += kHexDigits[byte & 0x0F];
}

}  // namespace

std::string Quoted(std::string_view field) {
  std::string out = "\"";
  out.reserve(field.size() + 2);
  for (char c : field) {
    AppendEscaped(static_cast<uint8_t>(c), out);
  }
  out += '"';
  return out;
}

}  // namespace t2mf
