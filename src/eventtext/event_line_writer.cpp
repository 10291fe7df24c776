#include "eventtext/event_line_writer.h"

#include <string>

namespace mus {

void WriteEventLine(EventText& event_text, std::string_view line_text, std::source_location where) {
  std::string line(line_text);
  line += "\r\n";
  event_text.file->WriteRecords(event_text.write_position, line, where);
  event_text.write_position += static_cast<int64_t>(line.size());
}

}  // namespace mus
