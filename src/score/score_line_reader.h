// Splits a score file into lines at byte level: CR ends a line and the byte
// after it is skipped, Ctrl-Z gives the end line "END" without moving, and an
// LF met as content (files written on this host) ends the line by itself.
#pragma once

#include <cstdint>
#include <source_location>
#include <string>

#include "system/record_file.h"

namespace mus {

// A line that reaches this length is taken to run into the end of the file.
constexpr size_t kLongestScoreLine = 32000;

// Reads the line that starts at `read_position` (1-based) and leaves the
// position where the next line starts. Bytes past the end of the file read
// as zero bytes, so a file that ends without its end line stops the run with
// "Out of string space".
std::string ReadScoreLine(RecordFile& score, int64_t& read_position,
                          std::source_location where = std::source_location::current());

}  // namespace mus
