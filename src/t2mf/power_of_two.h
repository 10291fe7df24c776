// Decimal numbers of any length read as a power of two, for the denominator of
// a time signature, which the MIDI file stores as its exponent in one byte.
#pragma once

#include <cstdint>
#include <string_view>

namespace t2mf {

enum class PowerOfTwoParse { kOk, kNotANumber, kNotAPowerOfTwo, kAbove255 };

// Reads `text`, one or more decimal digits and nothing else, leading zeros
// allowed, and stores its base-2 logarithm in `exponent` on kOk. A number
// above 2^255 is kAbove255, whether it is a power of two or not; 0 is
// kNotAPowerOfTwo. Time and memory stay linear in the length of `text`.
PowerOfTwoParse ParsePowerOfTwo(std::string_view text, uint8_t& exponent);

}  // namespace t2mf
