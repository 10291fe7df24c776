// The header line of a score file (bar length in its first 5 characters,
// tempo field in its last 8) and the prelude lines after it, which are
// skipped. Shows the time-signature text and the division text.
#pragma once

#include <string>

#include "runtime/echo.h"
#include "score/score_line_reader.h"

namespace mus {

struct ScoreHeader {
  std::string line;      // the header line as read, for the warnings about its columns
  float bar_length = 0;  // in whole notes, as the header line gives it
  float beats_per_bar = 0;
  std::string time_signature_text;  // "4/4"
  float division = 0;
  std::string division_text;  // "240"
};

// Reads the header line and the prelude lines, shows the two header texts on
// lines of their own, and leaves `score` on the first note line.
ScoreHeader ReadScoreHeader(ScoreReader& score, Echo& echo);

// True for a prelude line: empty, or beginning with "-", "+", "#" or "b".
bool IsPreludeLine(const std::string& line);

}  // namespace mus
