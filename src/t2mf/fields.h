// Fields of an event text line: runs of bytes separated by blanks or tabs,
// plain decimal numbers and keywords compared without regard to letter case.
// The parsers call these for every field they read, so they are defined
// here, where they can be inlined.
#pragma once

#include <cstddef>
#include <cstdint>
#include <limits>
#include <optional>
#include <string_view>

namespace t2mf {

// True for the two bytes that separate fields: blank and tab.
inline bool IsFieldSeparator(char c) { return c == ' ' || c == '\t'; }

// Hands out the fields of one line from left to right. The line must remain
// live while the cursor and the fields it returned are in use.
class FieldCursor {
 public:
  explicit FieldCursor(std::string_view line)
      : next_(line.data()), end_(line.data() + line.size()) {}

  // Stores the next field in `field`; false when the line has no more.
  bool Next(std::string_view& field) {
    while (next_ != end_ && IsFieldSeparator(*next_)) {
      ++next_;
    }
    if (next_ == end_) {
      return false;
    }
    const char* start = next_;
    while (next_ != end_ && !IsFieldSeparator(*next_)) {
      ++next_;
    }
    field = std::string_view(start, static_cast<size_t>(next_ - start));
    return true;
  }

  // The unread part of the line, starting right after the last field taken.
  std::string_view rest() const {
    return std::string_view(next_, static_cast<size_t>(end_ - next_));
  }

 private:
  const char* next_;
  const char* end_;
};

// The line without the separators at either end.
inline std::string_view TrimSeparators(std::string_view line) {
  while (!line.empty() && IsFieldSeparator(line.front())) {
    line.remove_prefix(1);
  }
  while (!line.empty() && IsFieldSeparator(line.back())) {
    line.remove_suffix(1);
  }
  return line;
}

// The ASCII letter in lower case; any other byte as it is.
inline char LowerCase(char c) {
  return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

// ASCII comparison that ignores letter case.
inline bool EqualsIgnoringCase(std::string_view text, std::string_view keyword) {
  if (text.size() != keyword.size()) {
    return false;
  }
  for (size_t i = 0; i < text.size(); ++i) {
    if (LowerCase(text[i]) != LowerCase(keyword[i])) {
      return false;
    }
  }
  return true;
}

// The value of one or more decimal digits and nothing else; values above
// UINT32_MAX come out as UINT32_MAX, so every range check still rejects them.
inline std::optional<uint32_t> ParsePlainNumber(std::string_view text) {
  if (text.empty()) {
    return std::nullopt;
  }
  constexpr uint64_t kLimit = std::numeric_limits<uint32_t>::max();
  uint64_t value = 0;
  for (char c : text) {
    const auto digit = static_cast<uint8_t>(c - '0');
    if (digit > 9) {
      return std::nullopt;
    }
    // Below 2^33 before the step, so the step cannot overflow.
    value = value * 10 + digit;
    value = value > kLimit ? kLimit : value;
  }
  return static_cast<uint32_t>(value);
}

}  // namespace t2mf
