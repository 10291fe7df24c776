#include "runtime/copy_bytes.h"

#include <gtest/gtest.h>

#include <string>

namespace mus {
namespace {

std::string Source() {
  std::string from;
  for (int i = 0; i < 200; ++i) from += static_cast<char>('!' + i % 90);
  return from;
}

// Copies `size` bytes of `from` with `copy` between guards on both sides,
// which show a copy that strays out of its bytes.
template <typename Copy>
void ExpectExactCopy(Copy copy, const std::string& from, size_t size) {
  std::string to(size + 2, '#');
  copy(to.data() + 1, from.data() + 3, size);
  EXPECT_EQ(to, "#" + from.substr(3, size) + "#") << "size " << size;
}

TEST(CopyBytesTest, EverySizeAcrossTheBlockEdgesCopiesExactlyItsBytes) {
  const std::string from = Source();
  for (size_t size = 0; size <= 130; ++size) ExpectExactCopy(CopyBytes, from, size);
}

TEST(CopyBytesTest, ShortCopiesUpTo128BytesCopyExactlyTheirBytes) {
  const std::string from = Source();
  for (size_t size = 0; size <= 128; ++size) ExpectExactCopy(CopyShortBytes, from, size);
}

}  // namespace
}  // namespace mus
