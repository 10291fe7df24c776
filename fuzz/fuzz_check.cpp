#include "fuzz_check.h"

#include <cstdio>
#include <cstdlib>
#include <string>

namespace mus_fuzz {

namespace {

// `bytes` with control bytes, quotes, backslashes and bytes above 126 as C
// escapes, so that a report shows the exact bytes.
std::string Escaped(std::string_view bytes) {
  std::string text;
  for (char c : bytes) {
    auto byte = static_cast<unsigned char>(c);
    if (byte >= 32 && byte < 127 && c != '"' && c != '\\') {
      text += c;
      continue;
    }
    char escape[8];
    std::snprintf(escape, sizeof escape, "\\x%02X", byte);
    text += escape;
  }
  return text;
}

}  // namespace

void Check(bool holds, std::string_view what, std::string_view detail) {
  if (holds) return;
  std::string text = Escaped(detail);
  std::fprintf(stderr, "\nPROPERTY VIOLATED: %.*s: \"%s\"\n", static_cast<int>(what.size()),
               what.data(), text.c_str());
  std::abort();
}

}  // namespace mus_fuzz
