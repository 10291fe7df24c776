// Fields of an event text line: runs of bytes separated by blanks or tabs,
// plain decimal numbers and keywords compared without regard to letter case.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace t2mf {

// True for the two bytes that separate fields: blank and tab.
inline bool IsFieldSeparator(char c) { return c == ' ' || c == '\t'; }

// Hands out the fields of one line from left to right. The line must remain
// live while the cursor and the fields it returned are in use.
class FieldCursor {
 public:
  explicit FieldCursor(std::string_view line) : rest_(line) {}

  // Stores the next field in `field`; false when the line has no more.
  bool Next(std::string_view* field);

  // The unread part of the line, starting right after the last field taken.
  std::string_view rest() const { return rest_; }

 private:
  std::string_view rest_;
};

// The line without the separators at either end.
std::string_view TrimSeparators(std::string_view line);

// ASCII comparison that ignores letter case.
bool EqualsIgnoringCase(std::string_view text, std::string_view keyword);

// The value of one or more decimal digits and nothing else; values above
// UINT32_MAX come out as UINT32_MAX, so every range check still rejects them.
std::optional<uint32_t> ParsePlainNumber(std::string_view text);

}  // namespace t2mf
