// A small seeded random source whose sequence depends on the seed alone, so
// the same seed gives the same scores with every compiler and library.
#pragma once

#include <cstdint>

namespace bench {

class SeededRandom {
 public:
  explicit SeededRandom(uint64_t seed) : state_(seed) {}

  // A value in [0, bound); bound must be positive.
  uint32_t Below(uint32_t bound) { return static_cast<uint32_t>(Next() % bound); }

  // True with the given chance in percent.
  bool Percent(uint32_t chance) { return Below(100) < chance; }

 private:
  // One step of the splitmix64 sequence.
  uint64_t Next() {
    uint64_t z = (state_ += 0x9E3779B97F4A7C15ULL);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
    return z ^ (z >> 31);
  }

  uint64_t state_;
};

}  // namespace bench
