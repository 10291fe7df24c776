// Turns any bytes, such as a track name, into text that is safe inside XML
// character data and attribute values, and always valid UTF-8.
// Requires nothing; the result is readable whatever the bytes were.
#pragma once

#include <string>
#include <string_view>

namespace previews {

// Printable ASCII stays (with & < > " ' escaped); bytes 128 to 255 become the
// characters of code page 437, the set the scores were written in; control
// bytes and 127 become their Unicode control pictures (U+2400 and on), since
// XML 1.0 cannot hold most of them at all.
std::string XmlText(std::string_view bytes);

}  // namespace previews
