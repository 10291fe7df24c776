// A field of the event text as the messages quote it: in double quotes, with
// control bytes, DEL, bytes above 126 and the backslash escaped.
#pragma once

#include <string>
#include <string_view>

namespace t2mf {

// `field` in double quotes, so that a message stays one readable line: tab,
// LF and CR as \t, \n and \r, every other byte 0-31 and 127-255 as \xNN in
// lower-case hex, a backslash as \\. Double quotes inside stay as they are.
std::string Quoted(std::string_view field);

}  // namespace t2mf
