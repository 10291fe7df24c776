#include "runtime/copy_bytes.h"

#include <gtest/gtest.h>

#include <string>

namespace mus {
namespace {

TEST(CopyBytesTest, EverySizeAcrossTheBlockEdgesCopiesExactlyItsBytes) {
  std::string from;
  for (int i = 0; i < 200; ++i) from += static_cast<char>('!' + i % 90);
  for (size_t size = 0; size <= 130; ++size) {
    // Guards on both sides show a copy that strays out of its bytes.
    std::string to(size + 2, '#');
    CopyBytes(to.data() + 1, from.data() + 3, size);
    EXPECT_EQ(to, "#" + from.substr(3, size) + "#") << "size " << size;
  }
}

}  // namespace
}  // namespace mus
