// The site's shared styles and scripts, the files under src/pages/assets
// built into the program. Requires nothing.
#pragma once

#include <string_view>

namespace pages::assets {

extern const std::string_view kSiteCss;
extern const std::string_view kIndexJs;
extern const std::string_view kPieceJs;

}  // namespace pages::assets
