// The header line of a score file (bar length in its first 5 characters,
// tempo field in its last 8) and the prelude lines after it, which are
// skipped. Shows the time-signature text and the division text.
#pragma once

#include <cstdint>
#include <string>

#include "console/console.h"
#include "system/record_file.h"

namespace mus {

struct ScoreHeader {
  float beats_per_bar = 0;
  std::string time_signature_text;  // "4/4"
  float division = 0;
  std::string division_text;  // "240"
};

// Reads the header line and the prelude lines from `read_position`, shows
// the two header texts on lines of their own, and leaves `read_position` on
// the first note line. `current_line` receives the last line read.
ScoreHeader ReadScoreHeader(RecordFile& score, int64_t& read_position, std::string& current_line,
                            Console& console);

// True for a prelude line: empty, or beginning with "-", "+", "#" or "b".
bool IsPreludeLine(const std::string& line);

}  // namespace mus
