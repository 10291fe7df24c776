// Writes the lines of the event text file: each line's text followed by CR
// LF, back to back from the write position, which runs on across all tracks.
#pragma once

#include <cstdint>
#include <source_location>
#include <string_view>

#include "system/record_file.h"

namespace mus {

// The event text file and the record number of its next byte.
struct EventText {
  RecordFile* file = nullptr;  // must remain live while lines are written
  int64_t write_position = 1;
};

// Writes `line_text` and CR LF at the write position and advances it by
// the length of the line plus 2. A failed write ends the run ("Disk full").
void WriteEventLine(EventText& event_text, std::string_view line_text,
                    std::source_location where = std::source_location::current());

// Writes `ended_line`, which already ends in CR LF, in one piece: the note
// lines, built whole in place.
inline void WriteEndedEventLine(EventText& event_text, std::string_view ended_line,
                                std::source_location where = std::source_location::current()) {
  event_text.file->WriteRecords(event_text.write_position, ended_line, {}, where);
  event_text.write_position += static_cast<int64_t>(ended_line.size());
}

}  // namespace mus
