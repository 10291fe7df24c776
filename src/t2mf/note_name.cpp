#include "t2mf/note_name.h"

#include <optional>

#include "t2mf/fields.h"

namespace t2mf {
namespace {

// Semitones above C of the letters A to G.
constexpr int kPitchClass[7] = {9, 11, 0, 2, 4, 5, 7};

std::optional<int> PitchClassOf(char letter) {
  if (letter >= 'a' && letter <= 'g') {
    return kPitchClass[letter - 'a'];
  }
  if (letter >= 'A' && letter <= 'G') {
    return kPitchClass[letter - 'A'];
  }
  return std::nullopt;
}

NoteParse InRange(int64_t value, uint8_t& number) {
  if (value < 0 || value > 127) {
    return NoteParse::kOutOfRange;
  }
  number = static_cast<uint8_t>(value);
  return NoteParse::kOk;
}

}  // namespace

NoteParse ParseNote(std::string_view text, uint8_t& number) {
  if (text.empty()) {
    return NoteParse::kNotANote;
  }
  // A letter never starts a number, so the first byte tells the two apart.
  const auto pitch_class = PitchClassOf(text.front());
  if (!pitch_class) {
    // A negative number is a number all the same, only below the range.
    const bool negative = text.size() > 1 && text.front() == '-';
    const auto plain = ParsePlainNumber(text.substr(negative ? 1 : 0));
    if (!plain) {
      return NoteParse::kNotANote;
    }
    return negative ? NoteParse::kOutOfRange : InRange(*plain, number);
  }
  size_t position = 1;
  int64_t accidentals = 0;
  for (; position < text.size(); ++position) {
    const char c = text[position];
    if (c == '#' || c == '+') {
      ++accidentals;
    } else if (c == '-' || c == 'b') {
      --accidentals;
    } else {
      break;
    }
  }
  const auto octave = ParsePlainNumber(text.substr(position));
  if (!octave) {
    return NoteParse::kNotANote;
  }
  return InRange(int64_t{12} * *octave + *pitch_class + accidentals, number);
}

}  // namespace t2mf
