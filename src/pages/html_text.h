// Text put into the site's HTML and JavaScript: bytes from scores made safe
// as HTML text, UTF-8 made safe as a JavaScript string inside a <script>.
// Requires nothing.
#pragma once

#include <string>
#include <string_view>

namespace pages {

// Any bytes as HTML text or attribute value (see previews::XmlText).
std::string HtmlText(std::string_view bytes);

// `utf8` as a double-quoted JavaScript string literal that cannot end its
// <script> element: quotes, backslashes, control characters, '<', '>',
// '&', U+2028 and U+2029 escaped; bytes that are no UTF-8 become U+FFFD.
std::string JsString(std::string_view utf8);

}  // namespace pages
