#include "score/score_line_reader.h"

#include "runtime/run_time_error.h"

namespace mus {

namespace {
constexpr uint8_t kCarriageReturn = 13;
constexpr uint8_t kLineFeed = 10;
constexpr uint8_t kCtrlZ = 26;

// The length of the run of content bytes (not CR, Ctrl-Z or LF) at the
// front of `bytes`.
size_t ContentRun(std::string_view bytes) {
  size_t n = 0;
  while (n < bytes.size() && bytes[n] != '\r' && bytes[n] != '\x1a' && bytes[n] != '\n') ++n;
  return n;
}

}  // namespace

std::string ScoreReader::ReadScoreLine(std::source_location where) {
  std::string line;
  ReadScoreLine(line, where);
  return line;
}

void ScoreReader::ReadScoreLine(std::string& line, std::source_location where) {
  int64_t& read_position = place_.read_position;
  place_.line_start = read_position;
  ++place_.line_number;
  line.clear();
  for (;;) {
    // Content already in memory is taken as a whole run; the byte after it
    // goes through the rules below like any other.
    size_t run = ContentRun(score_.BufferedFrom(read_position));
    if (run > 0) {
      if (line.size() + run >= kLongestScoreLine) throw RunTimeError("Out of string space", where);
      line.append(score_.BufferedFrom(read_position).substr(0, run));
      read_position += static_cast<int64_t>(run);
    }
    uint8_t byte = score_.ReadRecord(read_position, where);
    if (byte == kCarriageReturn) {
      read_position += 2;
      return;
    }
    if (byte == kCtrlZ) {
      line = "END";
      return;
    }
    if (byte == kLineFeed) {
      read_position += 1;
      return;
    }
    if (line.size() + 1 >= kLongestScoreLine) throw RunTimeError("Out of string space", where);
    line += static_cast<char>(byte);
    read_position += 1;
  }
}

std::optional<std::string> ScoreReader::LineAgain() const {
  if (place_.line_number == 0) return std::nullopt;
  ScoreReader again(score_);
  again.place_.read_position = place_.line_start;
  try {
    return again.ReadScoreLine();
  } catch (const RunTimeError&) {
    return std::nullopt;
  }
}

}  // namespace mus
