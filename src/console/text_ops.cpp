/*
 * Cuts, joins and converts byte strings for callers that pass counts and positions as signed
 * numbers. A negative count, a start below 1, a code outside 0 to 255 or an overlong join raises
 * RunTimeError with the caller's place, while a count past the end yields what is there. Parts
 * returned as string_view point into the caller's text, which must outlive them.
 */
#include "console/text_ops.h"

#include "console/run_time_error.h"

namespace mus {

namespace {

void RequireCount(long count, const Where& where) {
  if (count < 0) throw RunTimeError("Illegal function call", where);
}

}  // namespace

std::string_view LeftPart(std::string_view text, long count, Where where) {
  RequireCount(count, where);
  return text.substr(0, static_cast<size_t>(count));
}

std::string_view RightPart(std::string_view text, long count, Where where) {
  RequireCount(count, where);
  // Clamped first, as the subtraction below would wrap around for a count longer than the text: 5
  // of "ABC" keeps 3.
  size_t kept = std::min(text.size(), static_cast<size_t>(count));
  return text.substr(text.size() - kept);
}

std::string_view MiddlePart(std::string_view text, long start, long count, Where where) {
  RequireCount(count, where);
  if (start < 1) throw RunTimeError("Illegal function call", where);
  size_t from = static_cast<size_t>(start - 1);
  // substr throws std::out_of_range for a start past the end.
  if (from >= text.size()) return {};
  return text.substr(from, static_cast<size_t>(count));
}

std::string_view DropLeadingBlanks(std::string_view text) {
  size_t first = text.find_first_not_of(' ');
  return first == std::string_view::npos ? std::string_view() : text.substr(first);
}

int CharacterCode(std::string_view text, Where where) {
  if (text.empty()) throw RunTimeError("Illegal function call", where);
  // Through unsigned char, so a byte above 127 does not turn negative where char is signed.
  return static_cast<unsigned char>(text[0]);
}

std::string CharacterOf(long code, Where where) {
  if (code < 0 || code > 255) throw RunTimeError("Illegal function call", where);
  return std::string(1, static_cast<char>(code));
}

std::string JoinTexts(std::string_view first, std::string_view second, Where where) {
  if (first.size() + second.size() > kLongestText) {
    throw RunTimeError("Illegal function call", where);
  }
  std::string joined(first);
  joined.append(second);
  return joined;
}

}  // namespace mus
