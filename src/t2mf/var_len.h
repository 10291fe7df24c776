// Variable-length quantities of Standard MIDI Files: 7 bits a byte, most
// significant group first, the top bit set on every byte but the last.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

namespace t2mf {

static_assert(std::endian::native == std::endian::little,
              "quantities are put together as little-endian words");

// The largest value a variable-length quantity may hold (four bytes).
inline constexpr uint32_t kMaxVarLen = 0x0FFFFFFF;
// The most bytes a quantity takes.
inline constexpr size_t kMaxVarLenSize = 4;

// Writes `value` to `out`, which has room for kMaxVarLenSize bytes, and
// returns the end of what it wrote; the bytes after that end up to
// kMaxVarLenSize are left undefined. The track writer calls this for every
// event, hence inline. REQUIRES: value <= kMaxVarLen.
[[gnu::always_inline]] inline char* PutVarLen(uint32_t value, char* out) {
  if (value < (uint32_t{1} << 14)) {
    // One or two bytes, as nearly every delta time takes, chosen without a
    // branch: which of the two changes from one event to the next. The low
    // seven bits go second when there is a high part, which is below 0x80.
    const uint32_t high = value >> 7;
    const uint32_t two = (high + 0x7F) >> 7;
    const uint32_t bytes = ((value & 0x7F) << (8 * two)) | high | (two << 7);
    std::memcpy(out, &bytes, sizeof(bytes));
    return out + 1 + two;
  }
  // All four bytes at once, the last one at the top, then as many of them
  // as the value needs.
  const uint32_t bytes = ((value >> 21) & 0x7F) | 0x80 | ((((value >> 14) & 0x7F) | 0x80) << 8) |
                         ((((value >> 7) & 0x7F) | 0x80) << 16) | ((value & 0x7F) << 24);
  const int size = 3 + static_cast<int>(value >= (uint32_t{1} << 21));
  const uint32_t front = bytes >> (8 * (4 - size));
  std::memcpy(out, &front, sizeof(front));
  return out + size;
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
