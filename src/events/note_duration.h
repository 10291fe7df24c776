// The note durations of one track: floor(floor(floor(u) x (4 / length code))
// x dot factor), u being the number value of the track's note-unit text, the
// quotient and products in extended precision, and where an L note's
// note-off falls, floor(duration x 0.9). A duration depends on the length
// code and the dot factor alone, and scores use few of them: each one is
// worked out once and then looked up.
#pragma once

#include <array>
#include <cstddef>
#include <limits>
#include <string_view>

#include "runtime/number.h"

namespace mus {

class NoteDurations {
 public:
  explicit NoteDurations(std::string_view note_unit_text);

  // "Division by zero" for length code 0, however often it comes.
  float Duration(float length_code, float dot_factor) {
    return DurationIn(KnownSlot(length_code, dot_factor), length_code, dot_factor);
  }

  // The same for a length code known to be the whole number `plain_code`
  // (1 to 99); where `plain_code` is not positive, of any value.
  float Duration(float length_code, float dot_factor, int plain_code) {
    const size_t slot =
        plain_code > 0 ? PlainSlot(plain_code, dot_factor) : KnownSlot(length_code, dot_factor);
    return DurationIn(slot, length_code, dot_factor);
  }

  // floor(duration x 0.9), still as an extended value, for the duration
  // that Duration returned last. REQUIRES: Duration has returned.
  Extended LastNoteOffOffset() const {
    if (last_slot_ < known_.size()) return offsets_[last_slot_];
    return OffsetOf(last_unkept_duration_);
  }

 private:
  // The duration kept in `slot`, worked out and kept the first time.
  float DurationIn(size_t slot, float length_code, float dot_factor) {
    last_slot_ = slot;
    if (slot < known_.size() && known_[slot] == known_[slot]) return known_[slot];
    return WorkOutDuration(length_code, dot_factor);
  }

  // Whole length codes from 1 to 99 (two columns of digits), plain or dotted.
  static constexpr int kKnownCodes = 100;

  // Where the duration of the pair is kept, or past the end for a pair that
  // is not kept (code 0 among them, so that each of its lines fails).
  static size_t KnownSlot(float length_code, float dot_factor) {
    if (!(length_code >= 1 && length_code < kKnownCodes)) return kNotKept;
    int code = static_cast<int>(length_code);
    if (static_cast<float>(code) != length_code) return kNotKept;
    return PlainSlot(code, dot_factor);
  }
  // The same for the whole length code `code`, 1 to 99.
  static size_t PlainSlot(int code, float dot_factor) {
    if (dot_factor == 1) return 2 * static_cast<size_t>(code);
    if (dot_factor == 1.5f) return 2 * static_cast<size_t>(code) + 1;
    return kNotKept;
  }
  float WorkOutDuration(float length_code, float dot_factor);
  static Extended OffsetOf(float duration) {
    constexpr float kNoteOffFraction = 0.9f;  // the single-precision 0.9, as the timing has it
    return Floor(static_cast<Extended>(duration) * kNoteOffFraction);
  }

  static constexpr size_t kNotKept = size_t{2} * kKnownCodes;
  Extended unit_;
  // NaN: not worked out yet (a duration is never NaN).
  std::array<float, size_t{2} * kKnownCodes> known_;
  std::array<Extended, size_t{2} * kKnownCodes> offsets_;  // set with known_
  size_t last_slot_ = kNotKept;
  float last_unkept_duration_ = 0;
};

}  // namespace mus
