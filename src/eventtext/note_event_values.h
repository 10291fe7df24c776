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
std::optional<uint8_t> PlainNoteKey(std::string_view pitch_text, float octave_number);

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
