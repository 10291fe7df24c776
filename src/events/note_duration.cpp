/*
 * Works out durations that the lookup table does not hold yet and keeps those that have a slot.
 */
#include "events/note_duration.h"

#include "runtime/run_time_error.h"
#include "runtime/text_to_number.h"

namespace mus {

NoteDurations::NoteDurations(std::string_view note_unit_text)
    : unit_(Floor(TextToNumber(note_unit_text))) {
  known_.fill(std::numeric_limits<float>::quiet_NaN());
}

float NoteDurations::WorkOutDuration(float length_code, float dot_factor) {
  Extended plain_duration = 0;
  try {
    plain_duration = Floor(unit_ * Divide(4, length_code));
  } catch (RunTimeError& error) {
    error.set_detail("length code 0");
    throw;
  }
  // Both floors count: unit 100, code 3, dotted gives 133, then 199.5, so 199; flooring only once
  // would give 200.
  float duration = Store(Floor(plain_duration * dot_factor));
  size_t slot = KnownSlot(length_code, dot_factor);
  if (slot < known_.size()) {
    known_[slot] = duration;
    offsets_[slot] = OffsetOf(duration);
  } else {
    last_unkept_duration_ = duration;
  }
  return duration;
}

}  // namespace mus
