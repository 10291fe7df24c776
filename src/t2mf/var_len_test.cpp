/*
 * Pins the bytes of quantities at the values where their length changes, then checks that reading
 * undoes appending and that both refuse what does not fit in four bytes. The round trip and
 * truncation tests get their input from Encode(), so they lean on AppendVarLen being right.
 */
#include "t2mf/var_len.h"

#include <gtest/gtest.h>

namespace t2mf {
namespace {

std::string Encode(uint32_t value) {
  std::string out;
  EXPECT_TRUE(AppendVarLen(value, out)) << value;
  return out;
}

TEST(VarLenTest, EncodesEdgesOfEachLength) {
  const struct {
    uint32_t value;
    std::string bytes;
  } cases[] = {
      {0, std::string(1, '\x00')},
      {127, "\x7F"},
      {128, std::string("\x81\x00", 2)},
      {16383, "\xFF\x7F"},
      {16384, std::string("\x81\x80\x00", 3)},
      {2097151, "\xFF\xFF\x7F"},
      {2097152, std::string("\x81\x80\x80\x00", 4)},
      {0x0FFFFFFF, "\xFF\xFF\xFF\x7F"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Encode(c.value), c.bytes) << c.value;
  }
}

TEST(VarLenTest, RejectsValuesBeyondFourBytes) {
  for (uint32_t value : {0x10000000u, 0x10000001u, 0xFFFFFFFFu}) {
    // The text already there shows that a refused value appends nothing.
    std::string out = "keep";
    EXPECT_FALSE(AppendVarLen(value, out)) << value;
    EXPECT_EQ(out, "keep");
  }
}

TEST(VarLenTest, RoundTripsPowersOfTwoAndNeighbours) {
  // Bit 28 is there for its lower neighbour, 2^28 - 1, which is kMaxVarLen; the other two are
  // skipped below.
  for (int bit = 0; bit <= 28; ++bit) {
    const uint32_t power = uint32_t{1} << bit;
    for (uint32_t value : {power - 1, power, power + 1}) {
      if (value > kMaxVarLen) {
        continue;
      }
      std::string bytes = Encode(value) + "tail";
      std::string_view input = bytes;
      uint32_t decoded = 0;
      ASSERT_TRUE(ReadVarLen(input, decoded)) << value;
      EXPECT_EQ(decoded, value);
      EXPECT_EQ(input, "tail");
    }
  }
}

TEST(VarLenTest, RejectsEveryTruncatedPrefix) {
  for (uint32_t value : {128u, 16383u, 16384u, 2097152u, 0x0FFFFFFFu}) {
    const std::string bytes = Encode(value);
    // Stops short of the full size: each such prefix ends in a byte with the top bit set, or is
    // empty.
    for (size_t length = 0; length < bytes.size(); ++length) {
      std::string_view input(bytes.data(), length);
      uint32_t decoded = 0;
      EXPECT_FALSE(ReadVarLen(input, decoded)) << value << " cut to " << length;
      EXPECT_EQ(input.size(), length);
    }
  }
}

TEST(VarLenTest, RejectsFiveByteQuantity) {
  const std::string bytes("\x81\x80\x80\x80\x00", 5);
  std::string_view input = bytes;
  uint32_t decoded = 0;
  EXPECT_FALSE(ReadVarLen(input, decoded));
}

}  // namespace
}  // namespace t2mf
