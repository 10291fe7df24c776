#include "runtime/text_ops.h"

#include "runtime/run_time_error.h"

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
  size_t kept = std::min(text.size(), static_cast<size_t>(count));
  return text.substr(text.size() - kept);
}

std::string_view MiddlePart(std::string_view text, long start, long count, Where where) {
  RequireCount(count, where);
  if (start < 1) throw RunTimeError("Illegal function call", where);
  size_t from = static_cast<size_t>(start - 1);
  if (from >= text.size()) return {};
  return text.substr(from, static_cast<size_t>(count));
}

}  // namespace mus
