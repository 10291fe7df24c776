// Reads the one line form that makes up nearly all of mus's event text,
// "480 On ch=1 note=C5 vol=100" ended by CR LF or LF: its fixed words and
// the parts that change from line to line eight bytes at a time, with no
// branch whose guess could go wrong on them.
// REQUIRES: kNoteOnLineReach bytes readable from the line's start.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "t2mf/channel_forms.h"

namespace t2mf {

static_assert(std::endian::native == std::endian::little,
              "the line is read as little-endian words, its first byte lowest");

// How many bytes from its start ScanNoteOnLine() may read: the longest line
// it takes, "9999999 On ch=16 note=G#9 vol=127\r\n", fits in them.
inline constexpr std::ptrdiff_t kNoteOnLineReach = 48;

namespace note_on_line {

// The eight bytes at `at`, the first one lowest.
[[gnu::always_inline]] inline uint64_t WordAt(const char* at) {
  uint64_t word = 0;
  std::memcpy(&word, at, sizeof(word));
  return word;
}

// The first `count` bytes of `word` as one number, to compare with text.
constexpr uint64_t Front(uint64_t word, size_t count) {
  return count >= 8 ? word : word & ((uint64_t{1} << (8 * count)) - 1);
}

// The word that `text` (up to eight bytes) spells.
constexpr uint64_t Spelt(const char* text, size_t count) {
  uint64_t word = 0;
  for (size_t i = 0; i < count; ++i) {
    word |= uint64_t{static_cast<uint8_t>(text[i])} << (8 * i);
  }
  return word;
}

// The most digits of a time that the form mus writes has.
inline constexpr uint32_t kMostTimeDigits = 7;

// The digit value of `byte`, above 9 for any other byte.
[[gnu::always_inline]] inline uint32_t DigitValue(char byte) {
  return static_cast<uint8_t>(byte - '0');
}

// One or two digits at `next` as `value`, moving `next` past them. The
// branch on the second digit is guessed right where the count is the same
// as on the lines before, as a track's channel is.
[[gnu::always_inline]] inline bool OneOrTwoDigits(const char*& next, uint32_t& value) {
  value = DigitValue(next[0]);
  if (value > 9) {
    return false;
  }
  if (DigitValue(next[1]) <= 9) {
    value = value * 10 + DigitValue(next[1]);
    ++next;
  }
  ++next;
  return DigitValue(*next) > 9;
}

// The number that the first `count` bytes of `word`, digits, make.
// REQUIRES: count from 1 to 8.
[[gnu::always_inline]] inline uint32_t ValueOfLongDigits(uint64_t word, uint32_t count) {
  // The digits move to the top, as if led by zeros; then pairs are joined,
  // and the four pairs by two multiplications, each putting two of them in
  // their places in the top half.
  uint64_t digits = (word & 0x0F0F0F0F0F0F0F0F) << (8 * (8 - count));
  digits = digits * 10 + (digits >> 8);
  constexpr uint64_t kFirstAndThird = 100 + (uint64_t{1000000} << 32);
  constexpr uint64_t kSecondAndFourth = 1 + (uint64_t{10000} << 32);
  return static_cast<uint32_t>(((digits & 0x000000FF000000FF) * kFirstAndThird +
                                ((digits >> 16) & 0x000000FF000000FF) * kSecondAndFourth) >>
                               32);
}

// How many of the first three bytes of `word` are digits before any other
// byte: 0 to 3.
[[gnu::always_inline]] inline uint32_t DigitsUpToThree(uint64_t word) {
  const auto is_digit = [word](int i) {
    return static_cast<uint32_t>(static_cast<uint8_t>((word >> (8 * i)) - '0') <= 9);
  };
  const uint32_t first = is_digit(0);
  const uint32_t second = first & is_digit(1);
  return first + second + (second & is_digit(2));
}

// The number that the first `count` bytes of `word`, digits, make.
// REQUIRES: count from 0 to 3; 0 gives some value, for a line refused anyway.
[[gnu::always_inline]] inline uint32_t ValueOfDigits(uint64_t word, uint32_t count) {
  // Shifted so that the last digit is the fourth byte, as if led by zeros:
  // no branch on the count. The two pairs are joined, then the pairs.
  uint64_t digits = (word & 0x0F0F0F) << (8 * (4 - count));
  digits = (digits * 10 + (digits >> 8)) & 0x00FF00FF;
  return static_cast<uint32_t>(((digits * (1 + (100 << 16))) >> 16) & 0xFFFF);
}

// `first` when `which` holds, else `second`, chosen by masks: the choice
// changes from line to line, where a branch would be guessed wrong half the
// time.
[[gnu::always_inline]] inline uint64_t Either(bool which, uint64_t first, uint64_t second) {
  const uint64_t mask = uint64_t{0} - static_cast<uint64_t>(which);
  return (first & mask) | (second & ~mask);
}

// The semitones above C of the note letters 'A' to 'G', by the letter
// minus 'A'.
inline constexpr int kPitchClassOfLetter[7] = {9, 11, 0, 2, 4, 5, 7};

// One accidental ("#" or "+" up, "-" or "b" down) as +1 or -1; 0 for any
// other byte.
[[gnu::always_inline]] constexpr int AccidentalOf(uint8_t byte) {
  return static_cast<int>(byte == '#' || byte == '+') -
         static_cast<int>(byte == '-' || byte == 'b');
}

}  // namespace note_on_line

// Takes the line that starts at `line` when it is exactly of the form mus
// writes: a time of one to seven digits, " On ch=", a channel of one or two
// digits, " note=", an upper-case note letter, at most one accidental, an
// octave of one digit, " vol=", a velocity of one to three digits, then
// CR LF or LF; every value within its range. Stores the time and the note
// on in `time` and `event`, as the general parser reads them, and returns
// the byte after the LF. Returns nullptr, storing nothing, for any other
// line, which the general scanner then reads.
//
// Where the next line starts depends on every length in this one, so the
// lengths are found in as few steps as can be. Those that stay the same
// from line to line (time, channel) are read in loops and branches that the
// processor guesses right; those that change (the accidental, the velocity)
// without a branch, the bytes after the accidental read both ways at once.
// REQUIRES: kNoteOnLineReach bytes readable from `line`.
[[gnu::always_inline]] inline const char* ScanNoteOnLine(const char* line, uint32_t& time,
                                                         ChannelEvent& event) {
  using namespace note_on_line;
  uint32_t time_digits = 0;
  while (time_digits <= kMostTimeDigits && DigitValue(line[time_digits]) <= 9) {
    ++time_digits;
  }
  const char* next = line + time_digits;
  if (time_digits - 1 >= kMostTimeDigits || Front(WordAt(next), 7) != Spelt(" On ch=", 7)) {
    return nullptr;
  }
  next += 7;
  uint32_t channel = 0;
  if (!OneOrTwoDigits(next, channel) || channel - 1 >= 16) {
    return nullptr;
  }
  const uint64_t note_word = WordAt(next);
  const auto letter_index = static_cast<uint8_t>((note_word >> 48) - 'A');
  if (Front(note_word, 6) != Spelt(" note=", 6) || letter_index >= 7) {
    return nullptr;
  }

  // From the byte after the letter: the octave, " vol=" and the velocity,
  // one byte further on after an accidental.
  next += 7;
  const uint64_t plain = WordAt(next);
  const int accidental = AccidentalOf(static_cast<uint8_t>(plain));
  const bool sharp_or_flat = accidental != 0;
  const uint64_t octave_word = Either(sharp_or_flat, WordAt(next + 1), plain);
  const uint64_t velocity_word = Either(sharp_or_flat, WordAt(next + 7), WordAt(next + 6));
  const uint32_t octave = DigitValue(static_cast<char>(octave_word));
  const int note = 12 * static_cast<int>(octave) + kPitchClassOfLetter[letter_index] + accidental;
  const uint32_t velocity_digits = DigitsUpToThree(velocity_word);
  const uint32_t velocity = ValueOfDigits(velocity_word, velocity_digits);
  const auto ending = static_cast<uint16_t>(velocity_word >> (8 * velocity_digits));
  const bool cr_lf = ending == Spelt("\r\n", 2);
  const bool taken = (octave <= 9) & (Front(octave_word >> 8, 5) == Spelt(" vol=", 5)) &
                     (static_cast<unsigned>(note) <= 127) & (velocity_digits != 0) &
                     (velocity <= 127) & (cr_lf | ((ending & 0xFF) == '\n'));
  if (!taken) {
    return nullptr;
  }
  time = ValueOfLongDigits(WordAt(line), time_digits);
  event = {{static_cast<char>(0x90 | (channel - 1)), static_cast<char>(note),
            static_cast<char>(velocity)},
           3};
  return next + (sharp_or_flat ? 7 : 6) + velocity_digits + (cr_lf ? 2 : 1);
}

}  // namespace t2mf
