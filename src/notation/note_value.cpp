#include "notation/note_value.h"

#include <array>
#include <cmath>

namespace mus::notation {
namespace {

constexpr std::array<int, 7> kDenominators = {1, 2, 4, 8, 16, 32, 64};

// The length of `value` as the fraction numerator / denominator of a quarter.
struct QuarterFraction {
  int64_t numerator;
  int64_t denominator;
};

QuarterFraction InQuarters(const NoteValue& value) {
  QuarterFraction fraction{4, value.denominator};
  if (value.dotted) {
    fraction.numerator *= 3;
    fraction.denominator *= 2;
  }
  if (value.triplet) {
    fraction.numerator *= 2;
    fraction.denominator *= 3;
  }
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
  for (int denominator : kDenominators) {
    if (length_code == denominator) return NoteValue{denominator, dotted, false};
    if (denominator > 1 && denominator <= 32 && length_code * 2 == denominator * 3) {
      return NoteValue{denominator, dotted, true};
    }
  }
  return std::nullopt;
}

std::optional<int64_t> ExactTicks(const NoteValue& value, int divisions) {
  QuarterFraction fraction = InQuarters(value);
  int64_t scaled = fraction.numerator * divisions;
  if (scaled % fraction.denominator != 0) return std::nullopt;
  return scaled / fraction.denominator;
}

std::optional<NoteValue> ExactNoteValue(int64_t ticks, int divisions) {
  for (bool triplet : {false, true}) {
    for (bool dotted : {false, true}) {
      if (triplet && dotted) continue;
      for (int denominator : kDenominators) {
        NoteValue value{denominator, dotted, triplet};
        if (ExactTicks(value, divisions) == ticks) return value;
      }
    }
  }
  return std::nullopt;
}

NoteValue NearestNoteValue(int64_t ticks, int divisions) {
  NoteValue best{1, true, false};
  long double best_distance = -1;
  for (int denominator : kDenominators) {
    for (bool dotted : {true, false}) {
      NoteValue value{denominator, dotted, false};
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

int WholeFraction384(const NoteValue& value) {
  int length = 384 / value.denominator;
  if (value.dotted) length = length * 3 / 2;
  if (value.triplet) length = length * 2 / 3;
  return length;
}

}  // namespace mus::notation
