#include "score/score_line_reader.h"

#include "console/run_time_error.h"

namespace mus {

namespace {
constexpr uint8_t kCarriageReturn = 13;
constexpr uint8_t kLineFeed = 10;
constexpr uint8_t kCtrlZ = 26;
}  // namespace

std::string ReadScoreLine(RecordFile& score, int64_t& read_position, std::source_location where) {
  std::string line;
  for (;;) {
    uint8_t byte = score.ReadRecord(read_position, where);
    if (byte == kCarriageReturn) {
      read_position += 2;
      return line;
    }
    if (byte == kCtrlZ) return "END";
    if (byte == kLineFeed) {
      read_position += 1;
      return line;
    }
    if (line.size() + 1 >= kLongestScoreLine) throw RunTimeError("Out of string space", where);
    line += static_cast<char>(byte);
    read_position += 1;
  }
}

}  // namespace mus
