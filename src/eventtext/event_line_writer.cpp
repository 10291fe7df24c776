/*
 * Sends text and line end in one file call, then advances position and count even without a file;
 * the sink comes last, so its exception leaves the line counted.
 */
#include "eventtext/event_line_writer.h"

namespace mus {

void WriteEventLine(EventText& event_text, std::string_view line_text, std::source_location where) {
  constexpr std::string_view kLineEnd = "\r\n";
  if (event_text.file != nullptr) {
    event_text.file->WriteRecords(event_text.write_position, line_text, kLineEnd, where);
  }
  event_text.write_position += static_cast<int64_t>(line_text.size() + kLineEnd.size());
  ++event_text.lines;
  if (event_text.sink != nullptr) event_text.sink->TakeEventLine(line_text);
}

}  // namespace mus
