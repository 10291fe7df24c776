// The size of a write buffer for output whose amount is roughly known before
// it is written: a small run touches few fresh pages, a large one writes in
// 64 KiB pieces. Requires nothing but the standard library.
#pragma once

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>

namespace mus {

constexpr size_t kSmallestWriteBuffer = 4096;
constexpr size_t kLargestWriteBuffer = 1 << 16;

// About an eighth of `expected_bytes` as a power of two, from 4 KiB to
// 64 KiB: a buffer first filled costs a fresh page per 4 KiB, each time it
// is sent costs a call, and an eighth keeps both small where a run is short.
constexpr size_t WriteBufferSizeFor(int64_t expected_bytes) {
  int64_t eighth = std::max<int64_t>(expected_bytes, 0) / 8;
  if (eighth >= static_cast<int64_t>(kLargestWriteBuffer)) return kLargestWriteBuffer;
  return std::max(kSmallestWriteBuffer, std::bit_ceil(static_cast<size_t>(eighth)));
}

}  // namespace mus
