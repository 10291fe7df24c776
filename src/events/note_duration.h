// The note durations of one track: floor(floor(floor(u) x (4 / length code))
// x dot factor), u being the number value of the track's note-unit text, the
// quotient and products in extended precision. The plain duration of the
// last length code is kept, since most lines repeat it and the quotient is
// the costly part.
#pragma once

#include <string_view>

#include "runtime/number.h"

namespace mus {

class NoteDurations {
 public:
  explicit NoteDurations(std::string_view note_unit_text);

  // "Division by zero" for length code 0, however often it comes.
  float Duration(float length_code, float dot_factor);

 private:
  Extended unit_;
  float plain_length_code_ = 0;
  Extended plain_duration_ = 0;
};

}  // namespace mus
