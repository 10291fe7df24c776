/*
 * Forms a length's clock text and a message's place, each from its argument alone.
 */
#include "pages/site_format.h"

#include <cstdint>
#include <cstdio>

namespace pages {

// Rounds to tenths before splitting, so 59.96 becomes 600 tenths and "1:00.0", not "0:60.0".
// Requires a length that is not negative.
std::string ClockText(long double seconds) {
  const auto tenths = static_cast<uint64_t>(seconds * 10 + 0.5L);
  char text[32];
  std::snprintf(text, sizeof text, "%llu:%02llu.%llu",
                static_cast<unsigned long long>(tenths / 600),
                static_cast<unsigned long long>(tenths / 10 % 60),
                static_cast<unsigned long long>(tenths % 10));
  return text;
}

std::string PlaceText(const SiteMessage& message) {
  std::string place = message.file;
  if (message.line > 0) {
    place += ":" + std::to_string(message.line);
    if (message.column > 0) place += ":" + std::to_string(message.column);
  }
  return place;
}

}  // namespace pages
