#include "eventtext/event_lines.h"

#include "runtime/number.h"
#include "runtime/number_text.h"
#include "runtime/run_time_error.h"

namespace mus {

std::string EventTimeText(float time, std::source_location where) {
  LineBuffer text;
  StartEventLine(text, time, where);
  return std::string(text.text());
}

void StartEventLine(LineBuffer& line, float time, std::source_location where) {
  line.Clear();
  line.AppendNumberText(time);
  if (!IsPlainWholeNumber(time) && line.text().find('E') != std::string_view::npos) {
    throw RunTimeError("Overflow", where);
  }
}

void FormNoteText(LineBuffer& note_text, std::string_view channel_text, std::string_view pitch_text,
                  float octave_number) {
  note_text.Clear();
  note_text.Append(" On ch=");
  note_text.Append(channel_text);
  note_text.Append(" note=");
  note_text.Append(pitch_text);
  note_text.AppendNumberText(octave_number);
  note_text.Append(" vol=");
}

void FormNoteLine(LineBuffer& line, float time, std::string_view note_text, float velocity,
                  std::source_location where) {
  StartEventLine(line, time, where);
  line.Append(note_text);
  line.AppendNumberText(velocity);
  line.AppendLineEnd();
}

void FormNoteOffLine(LineBuffer& line, float time, std::string_view note_text,
                     std::source_location where) {
  StartEventLine(line, time, where);
  line.Append(note_text);
  line.Append("0\r\n");
}

void WriteHeaderTrack(EventText& event_text, float name_count, std::string_view time_signature_text,
                      std::string_view division_text) {
  WriteEventLine(event_text, "MFile 1 " + NumberText(Store(name_count + 1.0L)) + " " +
                                 std::string(division_text));
  WriteEventLine(event_text, "MTrk");
  WriteEventLine(event_text, "0 TimeSig " + std::string(time_signature_text) + " 24 8");
  WriteEventLine(event_text, "0 KeySig 0 major");
  WriteEventLine(event_text, "0 Tempo 999999");
  WriteEventLine(event_text, "0 Meta TrkEnd");
  WriteEventLine(event_text, "TrkEnd");
}

void WriteVoicePreamble(EventText& event_text, float track_number, std::string_view score_name,
                        std::string_view channel_text, std::string_view program_text) {
  WriteEventLine(event_text, "Mtrk");
  WriteEventLine(event_text, "0 Meta 0x21 00");
  WriteEventLine(event_text, "0 Meta TrkName \"VOICE" + NumberText(track_number) + ": " +
                                 std::string(score_name) + "\"");
  WriteEventLine(event_text,
                 "0 ProgCh ch=" + std::string(channel_text) + " prog=" + std::string(program_text));
}

void WriteTrackEnd(EventText& event_text, float running_time) {
  WriteEventLine(event_text, EventTimeText(running_time) + " Meta TrkEnd");
  WriteEventLine(event_text, "TrkEnd");
}

}  // namespace mus
