// Splits a score file into lines at byte level: CR ends a line and the byte
// after it is skipped, Ctrl-Z gives the end line "END" without moving, and an
// LF met as content (files written on this host) ends the line by itself.
#pragma once

#include <cstdint>
#include <optional>
#include <source_location>
#include <string>
#include <string_view>

#include "system/record_file.h"

namespace mus {

// A line that reaches this length is taken to run into the end of the file.
constexpr size_t kLongestScoreLine = 32000;

// One score file and the read position in it, from its first byte on. Counts
// the lines it reads, so that a failure can name the line it happened at.
class ScoreReader {
 public:
  // Where the reader stands, to come back to with ReturnTo.
  struct Place {
    int64_t read_position = 1;  // 1-based byte number of the next line
    int64_t line_number = 0;    // of the line last read, or being read
    int64_t line_start = 1;     // its first byte
  };

  // `score` must remain live while the reader is in use.
  explicit ScoreReader(RecordFile& score) : score_(score) {}

  // Reads the line at the read position and moves the position to where the
  // next line starts. Bytes past the end of the file read as zero bytes, so
  // a file that ends without its end line stops the run with "Out of string
  // space".
  std::string ReadScoreLine(std::source_location where = std::source_location::current()) {
    return std::string(ReadScoreLineInPlace(where));
  }
  // The same without a copy: the line as it stands in the file's buffer, or
  // in the reader's own. It is valid until the next read of the score file.
  std::string_view ReadScoreLineInPlace(
      std::source_location where = std::source_location::current());

  const Place& place() const { return place_; }
  void ReturnTo(const Place& place) { place_ = place; }
  int64_t line_number() const { return place_.line_number; }

  // The line last read (or being read) once more, as it was read; nothing
  // when it cannot be read whole. For reports, after a failure.
  std::optional<std::string> LineAgain() const;

 private:
  // A line that the file's buffer does not hold whole, byte by byte.
  std::string_view ReadPiecedLine(const std::source_location& where);

  RecordFile& score_;
  Place place_;
  std::string pieced_line_;
};

}  // namespace mus
