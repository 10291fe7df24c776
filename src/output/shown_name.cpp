/*
 * Copies a name byte by byte, replacing control bytes with visible escapes.
 */
#include "output/shown_name.h"

namespace output {

std::string ShownName(std::string_view name) {
  constexpr char kHex[] = "0123456789abcdef";
  std::string shown;
  shown.reserve(name.size());
  for (const char c : name) {
    // Where char is signed, bytes from 128 up would be negative and be taken for control bytes
    // without this cast.
    const auto byte = static_cast<unsigned char>(c);
    if (byte >= 32 && byte != 127) {
      shown += c;
    } else if (c == '\t') {
      shown += "\\t";
    } else if (c == '\n') {
      shown += "\\n";
    } else if (c == '\r') {
      shown += "\\r";
    } else {
      shown += {'\\', 'x', kHex[byte >> 4], kHex[byte & 15]};
    }
  }
  return shown;
}

}  // namespace output
