// Writes the lines of the event text file: each line's text followed by CR
// LF, back to back from the write position, which runs on across all tracks.
// A sink may take every line as well, so the MIDI conversion can run in the
// same pass without the file.
#pragma once

#include <cstdint>
#include <source_location>
#include <string_view>

#include "eventtext/note_event_values.h"
#include "system/record_file.h"

namespace mus {

// Receives each event line as it is written, without its line end, or a
// note line by its values (see EventText::note_values). May raise
// RunTimeError to end the conversion at the line that caused it.
class EventLineSink {
 public:
  virtual ~EventLineSink() = default;
  virtual void TakeEventLine(std::string_view line_text) = 0;
  // The line whose text would state exactly `values`; counts as one line.
  virtual void TakeNoteEvent(const NoteEventValues& values) = 0;
};

// The event text file and the record number of its next byte; either the
// file or the sink may be absent.
struct EventText {
  RecordFile* file = nullptr;  // must remain live while lines are written
  int64_t write_position = 1;
  EventLineSink* sink = nullptr;  // likewise
  // Set when nothing but the sink needs the text of the note lines (no
  // file, no echo shown): a note line whose values are plain then reaches
  // the sink as values, and its text is not formed.
  bool note_values = false;
  int64_t lines = 0;  // the lines written so far, as text or as values
};

// Writes `line_text` and CR LF at the write position and advances it by
// the length of the line plus 2, then hands the line to the sink. A failed
// write ends the run ("Disk full").
void WriteEventLine(EventText& event_text, std::string_view line_text,
                    std::source_location where = std::source_location::current());

// Writes `ended_line`, which already ends in CR LF, in one piece: the note
// lines, built whole in place. The sink gets it without its line end.
inline void WriteEndedEventLine(EventText& event_text, std::string_view ended_line,
                                std::source_location where = std::source_location::current()) {
  if (event_text.file != nullptr) {
    event_text.file->WriteRecords(event_text.write_position, ended_line, {}, where);
  }
  event_text.write_position += static_cast<int64_t>(ended_line.size());
  ++event_text.lines;
  if (event_text.sink != nullptr) {
    event_text.sink->TakeEventLine(ended_line.substr(0, ended_line.size() - 2));
  }
}

// Hands a note line by its values to the sink. REQUIRES: note_values is set.
inline void WriteNoteEvent(EventText& event_text, const NoteEventValues& values) {
  ++event_text.lines;
  event_text.sink->TakeNoteEvent(values);
}

}  // namespace mus
