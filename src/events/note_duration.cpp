#include "events/note_duration.h"

#include "runtime/run_time_error.h"
#include "runtime/text_to_number.h"

namespace mus {

NoteDurations::NoteDurations(std::string_view note_unit_text)
    : unit_(Floor(TextToNumber(note_unit_text))) {}

float NoteDurations::Duration(float length_code, float dot_factor) {
  // Code 0 is never kept, so that every line of code 0 divides and fails.
  if (length_code != plain_length_code_ || length_code == 0) {
    try {
      plain_duration_ = Floor(unit_ * Divide(4, length_code));
    } catch (RunTimeError& error) {
      error.set_detail("length code 0");
      throw;
    }
    plain_length_code_ = length_code;
  }
  return Store(Floor(plain_duration_ * dot_factor));
}

}  // namespace mus
