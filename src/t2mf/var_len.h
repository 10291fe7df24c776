// Variable-length quantities of Standard MIDI Files: 7 bits a byte, most
// significant group first, the top bit set on every byte but the last.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace t2mf {

// The largest value a variable-length quantity may hold (four bytes).
inline constexpr uint32_t kMaxVarLen = 0x0FFFFFFF;
// The most bytes a quantity takes.
inline constexpr size_t kMaxVarLenSize = 4;

// Writes `value` to `out`, which has room for kMaxVarLenSize bytes, and
// returns the end of what it wrote. The track writer calls this for every
// event, hence inline. REQUIRES: value <= kMaxVarLen.
inline char* PutVarLen(uint32_t value, char* out) {
  int shift = 0;
  while (shift < 21 && (value >> (shift + 7)) != 0) {
    shift += 7;
  }
  for (; shift > 0; shift -= 7) {
    *out++ = static_cast<char>(((value >> shift) & 0x7F) | 0x80);
  }
  *out++ = static_cast<char>(value & 0x7F);
  return out;
}

// Appends `value` to `out`. Returns false, appending nothing, when `value`
// is above kMaxVarLen.
[[nodiscard]] bool AppendVarLen(uint32_t value, std::string& out);

// Reads one quantity from the front of `input` and drops its bytes from it.
// Returns false when the quantity is cut short or longer than four bytes;
// `input` is then left as it was. The inverse of AppendVarLen, for checking
// written chunks.
[[nodiscard]] bool ReadVarLen(std::string_view& input, uint32_t& value);

}  // namespace t2mf
