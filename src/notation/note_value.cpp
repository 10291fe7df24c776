/*
 * Converts between note values and ticks. InQuarters gives a value's length as a fraction, which
 * ExactTicks scales to ticks; ExactNoteValue tries candidates through ExactTicks, while
 * NearestNoteValue compares lengths in floating point, since these need not be whole.
 */
#include "notation/note_value.h"

#include <array>
#include <cmath>
#include <numeric>

namespace mus::notation {
namespace {

constexpr std::array<int, 7> kDenominators = {1, 2, 4, 8, 16, 32, 64};

// The length of `value` as the fraction numerator / denominator of a quarter.
struct QuarterFraction {
  int64_t numerator;
  int64_t denominator;
};

// Starts from 4 quarters to a whole note and is never reduced: a dotted triplet quarter goes 4/4,
// 12/8, 24/24, so it lasts one quarter.
QuarterFraction InQuarters(const NoteValue& value) {
  QuarterFraction fraction{4, value.denominator};
  if (value.dotted) {
    fraction.numerator *= 3;
    fraction.denominator *= 2;
  }
  fraction.numerator *= NormalNotes(value);
  fraction.denominator *= value.tuplet;
  return fraction;
}

}  // namespace

std::string_view TypeName(const NoteValue& value) {
  switch (value.denominator) {
    case 1:
      return "whole";
    case 2:
      return "half";
    case 4:
      return "quarter";
    case 8:
      return "eighth";
    case 16:
      return "16th";
    case 32:
      return "32nd";
    default:
      return "64th";
  }
}

std::optional<NoteValue> NoteValueOfLengthCode(int length_code, bool dotted) {
  constexpr int kLongestTuplet = 15;
  int plain = 0;
  for (int denominator : kDenominators) {
    // The denominators ascend, so the last one that fits is the largest; a code below 1 leaves 0.
    if (denominator <= length_code) plain = denominator;
  }
  if (plain == 0 || length_code >= 2 * kDenominators.back()) return std::nullopt;
  if (plain == length_code) return NoteValue{plain, dotted, 1};
  // Code 20 has plain 16 and gcd 4, giving 5: a quintuplet of 16ths. Code 100 has plain 64 and gcd
  // 4, giving 25, which is too many.
  const int odd = length_code / std::gcd(length_code, plain);
  if (odd > kLongestTuplet) return std::nullopt;
  return NoteValue{plain, dotted, odd};
}

std::optional<int64_t> ExactTicks(const NoteValue& value, int divisions) {
  QuarterFraction fraction = InQuarters(value);
  int64_t scaled = fraction.numerator * divisions;
  // A 64th at 120 divisions gives 480 / 64, which leaves a remainder, so it has no exact length.
  if (scaled % fraction.denominator != 0) return std::nullopt;
  return scaled / fraction.denominator;
}

std::optional<NoteValue> ExactNoteValue(int64_t ticks, int divisions) {
  for (int tuplet : {1, 3}) {
    for (bool dotted : {false, true}) {
      // A dotted triplet lasts as long as the plain value of the same denominator, which was
      // already tried.
      if (tuplet > 1 && dotted) continue;
      for (int denominator : kDenominators) {
        NoteValue value{denominator, dotted, tuplet};
        if (ExactTicks(value, divisions) == ticks) return value;
      }
    }
  }
  return std::nullopt;
}

NoteValue NearestNoteValue(int64_t ticks, int divisions) {
  NoteValue best{1, true, 1};
  long double best_distance = -1;
  for (int denominator : kDenominators) {
    // Dotted first makes the lengths run from longest to shortest. As only a smaller distance
    // replaces the best, a tie goes to the longer value: 105 ticks at 120 divisions gives the
    // quarter (120), not the dotted eighth (90).
    for (bool dotted : {true, false}) {
      NoteValue value{denominator, dotted, 1};
      QuarterFraction fraction = InQuarters(value);
      long double length = static_cast<long double>(fraction.numerator) * divisions /
                           static_cast<long double>(fraction.denominator);
      long double distance = std::fabs(length - static_cast<long double>(ticks));
      if (best_distance < 0 || distance < best_distance) {
        best = value;
        best_distance = distance;
      }
    }
  }
  return best;
}

// Doubles while the result stays below the tuplet: for 5 it goes 1, 2, 4 and stops, as 8 is not
// below 5.
int NormalNotes(const NoteValue& value) {
  int normal = 1;
  while (2 * normal < value.tuplet) normal *= 2;
  return value.tuplet > 1 ? normal : 1;
}

NoteValue PlainValue(const NoteValue& value) { return NoteValue{value.denominator, false, 1}; }

}  // namespace mus::notation
