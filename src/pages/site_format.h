// Small texts shared by the site's pages: the clock form of a length and
// the "file:line:column" of a message. Requires nothing.
#pragma once

#include <string>

#include "pages/site_entry.h"

namespace pages {

// Minutes, seconds and tenths: "1:05.3".
std::string ClockText(long double seconds);

// "TUNE.MUS:12:3", the parts that are known.
std::string PlaceText(const SiteMessage& message);

}  // namespace pages
