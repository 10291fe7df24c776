// A file name as a message shows it: one readable line whatever bytes the
// name holds, so that a name cannot move the cursor, retitle a terminal or
// split a summary line. Knows nothing of the program that shows it.
#pragma once

#include <string>
#include <string_view>

namespace output {

// `name` with its control bytes (0-31 and 127) escaped: tab, LF and CR as
// \t, \n and \r, the others as \xNN in lower-case hex; every other byte,
// the backslash too, as it is.
std::string ShownName(std::string_view name);

}  // namespace output
