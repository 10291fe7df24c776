#include "t2mf/power_of_two.h"

#include <bit>
#include <cstddef>

namespace t2mf {
namespace {

// 2^255 has 77 decimal digits and every number of 78 digits is above it, so
// only up to 77 digits need arithmetic, and those fit in 256 bits.
constexpr size_t kMostDigitsAtOrBelow2To255 = 77;
constexpr int kWords = 8;

// The number of `digits` (at most 77, no leading zero) in 32-bit words, least
// significant first.
void ReadWords(std::string_view digits, uint32_t (&words)[kWords]) {
  for (char c : digits) {
    uint64_t carry = static_cast<uint64_t>(c - '0');
    for (uint32_t& word : words) {
      const uint64_t product = uint64_t{word} * 10 + carry;
      word = static_cast<uint32_t>(product);
      carry = product >> 32;
    }
  }
}

}  // namespace

PowerOfTwoParse ParsePowerOfTwo(std::string_view text, uint8_t& exponent) {
  if (text.empty()) {
    return PowerOfTwoParse::kNotANumber;
  }
  for (char c : text) {
    if (c < '0' || c > '9') {
      return PowerOfTwoParse::kNotANumber;
    }
  }
  const size_t first_significant = text.find_first_not_of('0');
  if (first_significant == std::string_view::npos) {
    return PowerOfTwoParse::kNotAPowerOfTwo;
  }
  const std::string_view digits = text.substr(first_significant);
  if (digits.size() > kMostDigitsAtOrBelow2To255) {
    return PowerOfTwoParse::kAbove255;
  }
  uint32_t words[kWords] = {};
  ReadWords(digits, words);
  int bits = 0;
  int lowest_bit = 0;
  for (int i = kWords - 1; i >= 0; --i) {
    if (words[i] != 0) {
      bits += std::popcount(words[i]);
      lowest_bit = 32 * i + std::countr_zero(words[i]);
    }
  }
  const bool has_bit_255 = (words[kWords - 1] >> 31) != 0;
  if (has_bit_255 && bits > 1) {
    return PowerOfTwoParse::kAbove255;
  }
  if (bits != 1) {
    return PowerOfTwoParse::kNotAPowerOfTwo;
  }
  exponent = static_cast<uint8_t>(lowest_bit);
  return PowerOfTwoParse::kOk;
}

}  // namespace t2mf
