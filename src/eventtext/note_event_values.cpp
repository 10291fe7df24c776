/*
 * Turns a channel text into a note-on status byte, and a pitch text with its octave into a key
 * number. Anything not plain gives nullopt instead of an error, leaving the choice to the caller.
 */
#include "eventtext/note_event_values.h"

namespace mus {

namespace {

constexpr int kHighestKey = 127;
// Nine digits reach at most 999,999,999, so the sum in PlainNoteStatus cannot overflow 32 bits.
constexpr size_t kMostChannelDigits = 9;

// Only the letters A to G of either case come out as a to g with the 0x20
// bit set.
std::optional<int> PitchClassOf(char letter) {
  // Characters below 'a' wrap to large values: '-' gives 204, so one comparison refuses both
  // sides.
  const auto index = static_cast<unsigned char>((letter | 0x20) - 'a');
  if (index >= 7) return std::nullopt;
  return note_key::kPitchClass[index];
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

std::optional<uint8_t> PlainNoteStatus(std::string_view channel_text) {
  if (channel_text.empty() || channel_text.size() > kMostChannelDigits) return std::nullopt;
  uint32_t channel = 0;
  for (char c : channel_text) {
    if (!IsDigit(c)) return std::nullopt;
    channel = channel * 10 + static_cast<uint32_t>(c - '0');
  }
  if (channel < 1 || channel > 16) return std::nullopt;
  // Channel 1 gives 0x90 and channel 16 gives 0x9F.
  return static_cast<uint8_t>(0x90 | (channel - 1));
}

std::optional<uint8_t> PlainNoteKeyOfAnyLength(std::string_view pitch_text, float octave_number) {
  if (pitch_text.empty()) return std::nullopt;
  const std::optional<int> pitch_class = PitchClassOf(pitch_text.front());
  const std::optional<uint32_t> octave = PlainDigits(octave_number);
  if (!pitch_class || !octave) return std::nullopt;
  int accidentals = 0;
  for (char c : pitch_text.substr(1)) {
    const int step = note_key::AccidentalStep(c);
    if (step == 0) return std::nullopt;
    accidentals += step;
  }
  // 64 bits keep 12 times a large octave from wrapping past the range test.
  const int64_t key = int64_t{12} * *octave + *pitch_class + accidentals;
  if (key < 0 || key > kHighestKey) return std::nullopt;
  return static_cast<uint8_t>(key);
}

}  // namespace mus
