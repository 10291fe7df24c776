// Answers typed on the terminal: each is edited in raw mode by the line
// editor at the console's cursor, and the console's model follows the echo.
#pragma once

#include <string>

#include "console/console.h"

namespace mus {

class TerminalAnswers : public AnswerSource {
 public:
  // Leaves the cursor right after the answer as shown. Throws
  // RunTimeError::Break() on Ctrl+C, RunTimeError("Input past end") at the
  // end of input, when the terminal hangs up, and at Ctrl+D on an empty
  // answer.
  std::string ReadAnswer(Console& console) override;
};

}  // namespace mus
