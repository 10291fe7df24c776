// The page a score is laid out on: A4, with a staff size small enough that a
// system of every part (up to 19 and more) fits below the title on one page.
// Requires nothing; writes MusicXML's <defaults> and the title's credits.
#pragma once

#include <cstddef>
#include <string_view>

#include "notation/xml_writer.h"

namespace mus::notation {

// The staff height in millimetres for `parts` staves in a system.
float StaffHeightMillimetres(size_t parts);

void WriteDefaults(XmlWriter& xml, size_t parts);

// The title (and subtitle, when not empty) at the top of page 1.
void WriteTitleCredits(XmlWriter& xml, size_t parts, std::string_view title,
                       std::string_view subtitle);

}  // namespace mus::notation
