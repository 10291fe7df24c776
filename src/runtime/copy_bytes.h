// A copy of bytes for the short texts that every line is made of (a pitch,
// a time, an arrow): inline, without the call that memcpy costs, which for
// a few bytes is most of the work.
#pragma once

#include <cstddef>
#include <cstring>
#include <string_view>

namespace mus {

// Copies `size` bytes from `from` to `to`; the two must not overlap. Up to
// 64 bytes are moved in two blocks of a fixed size, one from the front and
// one from the back, overlapping in the middle (fixed-size copies compile to
// plain moves); longer runs go to memcpy.
inline void CopyBytes(char* to, const char* from, size_t size) {
  // The sizes are halved at each test, so that the short texts of a line
  // reach their copy after two or three.
  if (size <= 16) {
    if (size >= 8) {
      std::memcpy(to, from, 8);
      std::memcpy(to + size - 8, from + size - 8, 8);
    } else if (size >= 4) {
      std::memcpy(to, from, 4);
      std::memcpy(to + size - 4, from + size - 4, 4);
    } else if (size > 0) {
      // 1 to 3 bytes: the first, the middle and the last one, some of them
      // the same byte (a loop here would be turned into a call of memcpy).
      to[0] = from[0];
      to[size / 2] = from[size / 2];
      to[size - 1] = from[size - 1];
    }
  } else if (size <= 32) {
    std::memcpy(to, from, 16);
    std::memcpy(to + size - 16, from + size - 16, 16);
  } else if (size <= 64) {
    std::memcpy(to, from, 32);
    std::memcpy(to + size - 32, from + size - 32, 32);
  } else {
    std::memcpy(to, from, size);
  }
}

// CopyBytes for at most 128 bytes, such as a text that fits on a console
// line: never a call, so that a loop of such copies keeps its state in the
// registers that a call would overwrite.
inline void CopyShortBytes(char* to, const char* from, size_t size) {
  if (size <= 32) {
    CopyBytes(to, from, size);
  } else if (size <= 64) {
    std::memcpy(to, from, 32);
    std::memcpy(to + size - 32, from + size - 32, 32);
  } else {
    std::memcpy(to, from, 64);
    std::memcpy(to + size - 64, from + size - 64, 64);
  }
}

// Copies `text` to `out`; returns the end of the copy.
inline char* CopyText(char* out, std::string_view text) {
  CopyBytes(out, text.data(), text.size());
  return out + text.size();
}

}  // namespace mus
