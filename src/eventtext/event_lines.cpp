/*
 * Builds the event lines in two ways. Note lines are formed through a cursor in a reused
 * LineBuffer and written by a separate call, while the header, preamble and track end are joined
 * as strings and go straight to WriteEventLine. FormNoteText makes the middle of a note line, and
 * FormNoteLine and FormNoteOffLine put a time before it and a velocity after it, so one text can
 * serve both ends of a note. Computed times pass through WriteEventTime, which stops the run
 * before a line with an unreadable time is complete.
 */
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
  // "%.0f" keeps large times out of exponent form; even the largest float has 39 digits, which
  // fits the 64 bytes with its sign.
  std::snprintf(digits, sizeof digits, std::fabs(time) >= 1e7f ? "%.0f" : "%.9g",
                static_cast<double>(time));
  return std::string("event time ") + digits + " needs more than 7 digits";
}

}  // namespace

std::string EventTimeText(float time, std::source_location where) {
  LineBuffer text;
  StartEventLine(text, time, where);
  return std::string(text.text());
}

namespace {

constexpr std::string_view kLineEnd = "\r\n";

}  // namespace

char* WriteOtherEventTime(char* out, float time, const std::source_location& where) {
  char* end = WriteOtherNumberText(out, time);
  // The text is already at `out` when this throws, but the Form functions have not reached SetEnd
  // yet, so their buffer stays empty rather than holding half a line.
  if (std::string_view(out, static_cast<size_t>(end - out)).find('E') != std::string_view::npos) {
    throw RunTimeError("Overflow", TimeTooLong(time), where);
  }
  return end;
}

void StartEventLine(LineBuffer& line, float time, std::source_location where) {
  line.SetEnd(WriteEventTime(line.Restart(kLongestNumberText), time, where));
}

void FormNoteText(LineBuffer& note_text, std::string_view channel_text, std::string_view pitch_text,
                  float octave_number) {
  constexpr std::string_view kChannel = " On ch=";
  constexpr std::string_view kNote = " note=";
  constexpr std::string_view kVelocity = " vol=";
  // The cursor copies below do not check for space, so each piece must be counted here; a piece
  // added later needs its size in this sum.
  char* out = note_text.Restart(kChannel.size() + channel_text.size() + kNote.size() +
                                pitch_text.size() + kLongestNumberText + kVelocity.size());
  out = CopyText(out, kChannel);
  out = CopyText(out, channel_text);
  out = CopyText(out, kNote);
  out = CopyText(out, pitch_text);
  out = WriteNumberText(out, octave_number);
  note_text.SetEnd(CopyText(out, kVelocity));
}

// `note_text` must not view `line` itself: Restart may move that storage, and the time is written
// over its start.
void FormNoteLine(LineBuffer& line, float time, std::string_view note_text, float velocity,
                  std::source_location where) {
  char* out = line.Restart(2 * kLongestNumberText + note_text.size() + kLineEnd.size());
  out = WriteEventTime(out, time, where);
  out = CopyText(out, note_text);
  out = WriteNumberText(out, velocity);
  line.SetEnd(CopyText(out, kLineEnd));
}

void FormNoteOffLine(LineBuffer& line, float time, std::string_view note_text,
                     std::source_location where) {
  // The velocity is fixed text, so only the time needs number room here, not two numbers as in
  // FormNoteLine.
  constexpr std::string_view kOffEnd = "0\r\n";
  char* out = line.Restart(kLongestNumberText + note_text.size() + kOffEnd.size());
  out = WriteEventTime(out, time, where);
  out = CopyText(out, note_text);
  line.SetEnd(CopyText(out, kOffEnd));
}

void WriteHeaderTrack(EventText& event_text, float name_count, std::string_view time_signature_text,
                      std::string_view division_text) {
  // The header track counts as a track too: 3 names give "MFile 1 4".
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
  // Channel and program go out exactly as given, with no range check; a program text of "x"
  // becomes "prog=x".
  WriteEventLine(event_text,
                 "0 ProgCh ch=" + std::string(channel_text) + " prog=" + std::string(program_text));
}

void WriteTrackEnd(EventText& event_text, float running_time) {
  // The time text is formed before anything is written, so an "Overflow" here leaves neither of
  // the two lines in the file.
  WriteEventLine(event_text, EventTimeText(running_time) + " Meta TrkEnd");
  WriteEventLine(event_text, "TrkEnd");
}

}  // namespace mus
