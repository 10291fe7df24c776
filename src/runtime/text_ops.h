// Text operations with the run's rules: negative counts and starts below 1
// are "Illegal function call". Texts are byte
// strings; counts and positions are plain integers made by the caller. The
// parts are views into their text, which must outlive them. Inline, since
// every note line is cut into parts.
#pragma once

#include <algorithm>
#include <source_location>
#include <string>
#include <string_view>

namespace mus {

using Where = std::source_location;

// Raises "Illegal function call" at `where`.
[[noreturn]] void RaiseIllegalFunctionCall(const Where& where);

inline std::string_view LeftPart(std::string_view text, long count,
                                 Where where = Where::current()) {
  if (count < 0) RaiseIllegalFunctionCall(where);
  return text.substr(0, static_cast<size_t>(count));
}

inline std::string_view RightPart(std::string_view text, long count,
                                  Where where = Where::current()) {
  if (count < 0) RaiseIllegalFunctionCall(where);
  size_t kept = std::min(text.size(), static_cast<size_t>(count));
  return text.substr(text.size() - kept);
}

// `count` bytes from the 1-based position `start`, cut at the end of the text.
inline std::string_view MiddlePart(std::string_view text, long start, long count,
                                   Where where = Where::current()) {
  if (count < 0 || start < 1) RaiseIllegalFunctionCall(where);
  size_t from = static_cast<size_t>(start - 1);
  if (from >= text.size()) return {};
  return text.substr(from, static_cast<size_t>(count));
}

}  // namespace mus
