/*
 * Reads the opening of a score: the header line's numbers first, then line after line until one is
 * not a prelude line. The reader's place is saved before each of these reads, so that the first
 * note line can be handed back unread.
 */
#include "score/score_header.h"

#include "runtime/number.h"
#include "runtime/number_text.h"
#include "runtime/text_ops.h"
#include "runtime/text_to_number.h"

namespace mus {

namespace {

// Lets a bar a little short of k quarter notes still count k beats.
constexpr float kBeatRoundUp = 0.051f;

}  // namespace

bool IsPreludeLine(const std::string& line) {
  if (line.empty()) return true;
  char first = line.front();
  return first == '-' || first == '+' || first == '#' || first == 'b';
}

ScoreHeader ReadScoreHeader(ScoreReader& score, Echo& echo) {
  ScoreHeader header;
  header.line = score.ReadScoreLine();
  double bar_length = TextToNumber(LeftPart(header.line, 5));
  header.bar_length = Store(bar_length);
  // A bar of .7375 gives 2.95 + 0.051 = 3.001, so 3 beats; .737 gives 2.999, so 2.
  header.beats_per_bar = Store(Floor(static_cast<Extended>(bar_length) * 4 + kBeatRoundUp));
  header.time_signature_text = NumberText(header.beats_per_bar) + "/4";
  echo.ShowText(header.time_signature_text, true);
  double tempo_field = TextToNumber(RightPart(header.line, 8));
  // Doubling comes before the floor: 120.7 gives 241, not 240.
  header.division = Store(Floor(static_cast<Extended>(tempo_field) * 2));
  header.division_text = NumberText(header.division);
  echo.ShowText(header.division_text, true);
  for (;;) {
    ScoreReader::Place saved_place = score.place();
    if (!IsPreludeLine(score.ReadScoreLine())) {
      score.ReturnTo(saved_place);
      return header;
    }
  }
}

}  // namespace mus
