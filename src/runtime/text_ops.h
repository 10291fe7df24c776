// Text operations with the run's rules: negative counts and starts below 1
// are "Illegal function call". Texts are byte
// strings; counts and positions are plain integers made by the caller. The
// parts are views into their text, which must outlive them.
#pragma once

#include <source_location>
#include <string>
#include <string_view>

namespace mus {

using Where = std::source_location;

std::string_view LeftPart(std::string_view text, long count, Where where = Where::current());
std::string_view RightPart(std::string_view text, long count, Where where = Where::current());
// `count` bytes from the 1-based position `start`, cut at the end of the text.
std::string_view MiddlePart(std::string_view text, long start, long count,
                            Where where = Where::current());

}  // namespace mus
