// The forms of the event text file's lines: the header track, a voice
// track's preamble and end, and the note lines between them.
#pragma once

#include <source_location>
#include <string>
#include <string_view>

#include "eventtext/event_line_writer.h"
#include "eventtext/line_buffer.h"

namespace mus {

// The number text of an event time. A time that would need 8 or more digits
// (the exponent form) is "Overflow", so no time reaches the file in a form
// the converter cannot read.
std::string EventTimeText(float time, std::source_location where = std::source_location::current());

// Sets `line` to the event time text of `time`, to build a line in place.
void StartEventLine(LineBuffer& line, float time,
                    std::source_location where = std::source_location::current());

// Sets `note_text` to " On ch=" + channel + " note=" + pitch text + octave
// number + " vol=". The texts are built in place, since every note needs them.
void FormNoteText(LineBuffer& note_text, std::string_view channel_text, std::string_view pitch_text,
                  float octave_number);

// Sets `line` to time, note text, velocity and CR LF: a note-on line (a
// note-off line is one of velocity 0), whole for WriteEndedEventLine.
void FormNoteLine(LineBuffer& line, float time, std::string_view note_text, float velocity,
                  std::source_location where = std::source_location::current());

// The same with velocity 0: a note-off line.
void FormNoteOffLine(LineBuffer& line, float time, std::string_view note_text,
                     std::source_location where = std::source_location::current());

// WriteEventTime for a time that is not a plain whole number. Kept out of
// line: its message needs a large stack frame, which would otherwise be set
// up for every time written.
[[gnu::noinline]] char* WriteOtherEventTime(char* out, float time,
                                            const std::source_location& where);

// Writes the event time text of `time` at `out`, which has room for
// kLongestNumberText bytes; "Overflow" for a time that would need the
// exponent form. Inline, as every note line asks.
inline char* WriteEventTime(char* out, float time, const std::source_location& where) {
  if (IsPlainWholeNumber(time)) return WriteWholeNumber(out, static_cast<int32_t>(time));
  return WriteOtherEventTime(out, time, where);
}

// Sets `line` to the event time text of `time` followed by `line_end`: a
// note line from the texts of NoteLineEnds.
inline void FormTimedLine(LineBuffer& line, float time, std::string_view line_end,
                          std::source_location where = std::source_location::current()) {
  char* out = line.Restart(kLongestNumberText + line_end.size());
  out = WriteEventTime(out, time, where);
  line.SetEnd(CopyText(out, line_end));
}

// The text of an ended line without its CR LF, as the echo shows it.
inline std::string_view WithoutLineEnd(std::string_view ended_line) {
  return ended_line.substr(0, ended_line.size() - 2);
}

// The file header ("MFile 1 " + track count + " " + division) and the header
// track with time signature, key signature and tempo: seven lines.
void WriteHeaderTrack(EventText& event_text, float name_count, std::string_view time_signature_text,
                      std::string_view division_text);

// "Mtrk", the port, the track name "VOICE<n>: <name>" and the program change.
void WriteVoicePreamble(EventText& event_text, float track_number, std::string_view score_name,
                        std::string_view channel_text, std::string_view program_text);

// The end-of-track event at the running time, then "TrkEnd".
void WriteTrackEnd(EventText& event_text, float running_time);

}  // namespace mus
