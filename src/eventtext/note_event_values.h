// The values of a note line as the converter reads them from its text
// ("480 On ch=1 note=C5 vol=100"): time, status, key and velocity, so that
// the line can be handed over without being written and read back.
// Requires only the number text rules; a value the converter's one-pass
// reading would not take as it stands has no plain form here.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "runtime/number_text.h"

namespace mus {

// One note-on line (velocity 0 for a note-off) by its values.
struct NoteEventValues {
  uint32_t time = 0;
  uint8_t status = 0;  // 0x90 with the channel
  uint8_t key = 0;
  uint8_t velocity = 0;

  friend bool operator==(const NoteEventValues&, const NoteEventValues&) = default;
};

// The note-on status of `channel_text` when it is 1 to 9 digits of a value
// from 1 to 16, the form the converter reads at once.
std::optional<uint8_t> PlainNoteStatus(std::string_view channel_text);

// The key that `pitch_text` followed by the number text of `octave_number`
// names: a letter A to G of either case, then accidentals ("#" and "+" up,
// "-" and "b" down), then the octave as plain digits, 12 * octave + pitch
// class + accidentals within 0 to 127; nothing for any other text.
std::optional<uint8_t> PlainNoteKeyOfAnyLength(std::string_view pitch_text, float octave_number);

namespace note_key {

// Semitones above C of the letters A to G.
inline constexpr int8_t kPitchClass[7] = {9, 11, 0, 2, 4, 5, 7};

// +1 for "#" and "+", -1 for "-" and "b", 0 for any other byte.
inline int AccidentalStep(char c) {
  return static_cast<int>(c == '#' || c == '+') - static_cast<int>(c == '-' || c == 'b');
}

}  // namespace note_key

// PlainNoteKeyOfAnyLength, inline for the texts of one to three bytes that
// every note line has, and without a branch on which of them it is: pitches
// with and without accidentals follow each other at random.
inline std::optional<uint8_t> PlainNoteKey(std::string_view pitch_text, float octave_number) {
  const size_t size = pitch_text.size();
  if (size - 1 >= 3) return PlainNoteKeyOfAnyLength(pitch_text, octave_number);
  // Three or fewer accidentals' worth of steps cannot bring an octave above
  // 10 within the keys.
  if (!(octave_number >= 0.0f && octave_number <= 10.0f)) return std::nullopt;
  const auto octave = static_cast<int>(octave_number);
  const auto letter = static_cast<unsigned char>((pitch_text[0] | 0x20) - 'a');
  if (static_cast<float>(octave) != octave_number || letter >= 7) return std::nullopt;
  // The second and third bytes where the text has them, the letter where not.
  const int second = note_key::AccidentalStep(pitch_text[size > 1 ? 1 : 0]);
  const int third = note_key::AccidentalStep(pitch_text[size - 1]);
  const int has_second = static_cast<int>(size > 1);
  const int has_third = static_cast<int>(size > 2);
  // Bitwise, not short-circuit: one test of both bytes.
  const int not_accidental =
      (has_second & static_cast<int>(second == 0)) | (has_third & static_cast<int>(third == 0));
  const int key =
      12 * octave + note_key::kPitchClass[letter] + has_second * second + has_third * third;
  if ((not_accidental | static_cast<int>(key < 0) | static_cast<int>(key > 127)) != 0) {
    return std::nullopt;
  }
  return static_cast<uint8_t>(key);
}

// `value` when its number text is plain digits: a whole number from 0 to
// 9,999,999. Inline, as every event line asks.
inline std::optional<uint32_t> PlainDigits(float value) {
  if (!IsPlainWholeNumber(value) || value < 0) return std::nullopt;
  return static_cast<uint32_t>(value);
}

inline std::optional<uint32_t> PlainEventTime(float time) { return PlainDigits(time); }

// `velocity` when its number text is plain digits of 0 to 127.
inline std::optional<uint8_t> PlainVelocity(float velocity) {
  const std::optional<uint32_t> whole = PlainDigits(velocity);
  if (!whole || *whole > 127) return std::nullopt;
  return static_cast<uint8_t>(*whole);
}

}  // namespace mus
