/*
 * Reads answers from a descriptor through a 4096-byte buffer that carries unread bytes over to the
 * next answer.
 */
#include "console/pipe_answers.h"

#include <unistd.h>

#include <cerrno>

#include "runtime/run_time_error.h"

namespace mus {

int PipeAnswers::NextByte() {
  if (next_ == buffer_.size()) {
    buffer_.resize(4096);
    ssize_t n;
    do {
      n = read(fd_, buffer_.data(), buffer_.size());
    } while (n < 0 && errno == EINTR);
    // Left empty at the end or on an error, so the next call reads again.
    buffer_.resize(n > 0 ? static_cast<size_t>(n) : 0);
    next_ = 0;
    if (n <= 0) return -1;
  }
  return static_cast<unsigned char>(buffer_[next_++]);
}

std::string PipeAnswers::ReadAnswer(Console& console) {
  console.Flush();
  std::string line;
  int byte = NextByte();
  if (byte < 0) throw RunTimeError("Input past end");
  // Consumes an overlong line whole; cut earlier, its rest would become the next answer.
  for (; byte >= 0 && byte != '\n'; byte = NextByte()) line += static_cast<char>(byte);
  if (byte == '\n' && !line.empty() && line.back() == '\r') line.pop_back();
  if (line.size() > kLongestAnswer) line.resize(kLongestAnswer);
  console.WriteWrapped(line);
  return line;
}

}  // namespace mus
