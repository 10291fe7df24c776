/*
 * Checks the buffer size at both limits and on either side of the steps between powers of two.
 */
#include "runtime/write_buffer_size.h"

#include <gtest/gtest.h>

#include <limits>

namespace mus {
namespace {

TEST(WriteBufferSizeTest, AnEighthAsAPowerOfTwoFrom4To64KiB) {
  struct Case {
    int64_t expected;
    size_t size;
  };
  // 32776 / 8 is 4097, one above 4096, so it takes 8192.
  constexpr Case kCases[] = {
      {-1, 4096},      {0, 4096},
      {32768, 4096},   {32776, 8192},
      {50000, 8192},   {70000, 16384},
      {262144, 32768}, {262152, 65536},
      {524288, 65536}, {std::numeric_limits<int64_t>::max(), 65536},
  };
  for (const Case& c : kCases) {
    EXPECT_EQ(WriteBufferSizeFor(c.expected), c.size) << c.expected;
  }
}

}  // namespace
}  // namespace mus
