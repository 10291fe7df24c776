#include "eventtext/event_lines.h"

#include <cmath>
#include <cstdio>

#include "runtime/number.h"
#include "runtime/number_text.h"
#include "runtime/run_time_error.h"

namespace mus {

namespace {

// Says why a time cannot be written, with the time in full digits.
std::string TimeTooLong(float time) {
  char digits[64];
  std::snprintf(digits, sizeof digits, std::fabs(time) >= 1e7f ? "%.0f" : "%.9g",
                static_cast<double>(time));
  return std::string("event time ") + digits + " needs more than 7 digits";
}

}  // namespace

std::string EventTimeText(float time, std::source_location where) {
  std::string text;
  StartEventLine(text, time, where);
  return text;
}

void StartEventLine(std::string& line, float time, std::source_location where) {
  line.clear();
  AppendNumberText(line, time);
  if (!IsPlainWholeNumber(time) && line.find('E') != std::string::npos) {
    throw RunTimeError("Overflow", TimeTooLong(time), where);
  }
}

void FormNoteText(std::string& note_text, std::string_view channel_text,
                  std::string_view pitch_text, float octave_number) {
  note_text = " On ch=";
  note_text += channel_text;
  note_text += " note=";
  note_text += pitch_text;
  AppendNumberText(note_text, octave_number);
  note_text += " vol=";
}

void FormNoteLine(std::string& line, float time, std::string_view note_text, float velocity) {
  StartEventLine(line, time);
  line += note_text;
  AppendNumberText(line, velocity);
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
