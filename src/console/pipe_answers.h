// Answers read from a pipe or a file: one line up to "\n" (a "\r" before it
// dropped), cut to 255 characters and echoed at the cursor, so that the
// transcript shows what the screen would.
#pragma once

#include <string>

#include "console/console.h"

namespace mus {

constexpr size_t kLongestAnswer = 255;

class PipeAnswers : public AnswerSource {
 public:
  // Reads from the file descriptor `fd` (standard input in the program).
  explicit PipeAnswers(int fd) : fd_(fd) {}
  std::string ReadAnswer(Console& console) override;

 private:
  // The next byte, or -1 at the end of the input.
  int NextByte();

  int fd_;
  std::string buffer_;
  size_t next_ = 0;
};

}  // namespace mus
