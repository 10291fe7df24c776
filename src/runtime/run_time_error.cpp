#include "runtime/run_time_error.h"

#include <cstdio>
#include <string_view>

namespace mus {

namespace {

// FNV-1a over the source file's base name and line, so the address does not
// depend on where the tree was checked out or built.
uint32_t PlaceHash(const std::source_location& where) {
  std::string_view file = where.file_name();
  size_t slash = file.find_last_of('/');
  if (slash != std::string_view::npos) file.remove_prefix(slash + 1);
  uint32_t hash = 2166136261u;
  auto mix = [&hash](unsigned char byte) {
    hash ^= byte;
    hash *= 16777619u;
  };
  for (char c : file) mix(static_cast<unsigned char>(c));
  uint32_t line = where.line();
  for (int i = 0; i < 4; ++i) mix(static_cast<unsigned char>(line >> (8 * i)));
  return hash;
}

}  // namespace

RunTimeError::RunTimeError(std::string message, std::source_location where)
    : message_(std::move(message)), place_(PlaceHash(where)) {}

RunTimeError::RunTimeError(std::string message, std::string detail, std::source_location where)
    : message_(std::move(message)), detail_(std::move(detail)), place_(PlaceHash(where)) {}

RunTimeError RunTimeError::Break() {
  RunTimeError error("*Break*");
  error.is_break_ = true;
  return error;
}

std::string RunTimeError::Address() const {
  char text[16];
  std::snprintf(text, sizeof text, "%04X:%04X", static_cast<unsigned>(place_ >> 16),
                static_cast<unsigned>(place_ & 0xFFFF));
  return text;
}

}  // namespace mus
