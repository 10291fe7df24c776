/*
 * Splits a line at blanks and tabs, trims it, compares keywords and reads unsigned decimal
 * numbers. Fields and trimmed lines are views into the caller's bytes, so nothing is copied.
 */
#include "t2mf/fields.h"

#include <limits>

namespace t2mf {

bool FieldCursor::Next(std::string_view* field) {
  size_t start = 0;
  while (start < rest_.size() && IsFieldSeparator(rest_[start])) {
    ++start;
  }
  if (start == rest_.size()) {
    // Leaves the rest empty, so later calls return false too.
    rest_ = rest_.substr(start);
    return false;
  }
  size_t end = start;
  while (end < rest_.size() && !IsFieldSeparator(rest_[end])) {
    ++end;
  }
  *field = rest_.substr(start, end - start);
  // The separator stays in the rest; the next call skips it.
  rest_ = rest_.substr(end);
  return true;
}

std::string_view TrimSeparators(std::string_view line) {
  while (!line.empty() && IsFieldSeparator(line.front())) {
    line.remove_prefix(1);
  }
  while (!line.empty() && IsFieldSeparator(line.back())) {
    line.remove_suffix(1);
  }
  return line;
}

bool EqualsIgnoringCase(std::string_view text, std::string_view keyword) {
  if (text.size() != keyword.size()) {
    return false;
  }
  const auto lower = [](char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
  };
  for (size_t i = 0; i < text.size(); ++i) {
    if (lower(text[i]) != lower(keyword[i])) {
      return false;
    }
  }
  return true;
}

std::optional<uint32_t> ParsePlainNumber(std::string_view text) {
  if (text.empty()) {
    return std::nullopt;
  }
  constexpr uint64_t kLimit = std::numeric_limits<uint32_t>::max();
  uint64_t value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') {
      return std::nullopt;
    }
    value = value * 10 + static_cast<uint64_t>(c - '0');
    if (value > kLimit) {
      // Holding the value at the limit keeps the next step within 64 bits, and going on with the
      // loop still rejects a later non-digit: 4294967296x is no number.
      value = kLimit;
    }
  }
  return static_cast<uint32_t>(value);
}

}  // namespace t2mf
