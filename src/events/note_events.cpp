#include "events/note_events.h"

#include "eventtext/event_lines.h"
#include "runtime/number.h"
#include "runtime/text_to_number.h"
#include "score/score_line_reader.h"

namespace mus {

namespace {

constexpr std::string_view kLineArrow = "   ----->   ";
constexpr std::string_view kOffArrow = "        ----->";
constexpr float kNoteOffFraction = 0.9f;  // the single-precision 0.9, as the timing has it

// What every note line of a track works with: the settings, the note unit
// and the texts that are formed anew for each line.
struct TrackContext {
  const VoiceSettings& settings;
  Extended unit;
  // floor(unit x (4 / length code)) of the last length code: the next line
  // most often has the same one, and the quotient is the costly part.
  float plain_length_code = 0;
  Extended plain_duration = 0;
  std::string note_text;
  std::string line;
};

// NoteDuration, with the plain duration of the last length code kept.
float Duration(TrackContext& track, float length_code, float dot_factor) {
  if (length_code != track.plain_length_code || length_code == 0) {
    track.plain_duration = Floor(track.unit * Divide(4, length_code));
    track.plain_length_code = length_code;
  }
  return Store(Floor(track.plain_duration * dot_factor));
}

// The events of one note line that is not the end line, once it is parsed.
void WriteNoteEvents(const std::string& pitch_text, TrackContext& track, float& running_time,
                     CarriedNoteState& carried, EventText& event_text, Console& console) {
  const NoteFields& fields = carried.fields;
  float octave_number = Store(fields.octave_digit + 1.0L + track.settings.octave_shift);
  FormNoteText(track.note_text, track.settings.channel_text, pitch_text, octave_number);
  float duration = Duration(track, fields.length_code, fields.dot_factor);
  bool tie =
      carried.previous_kind == NoteKind::kLegato && pitch_text == carried.previous_pitch_text;
  if (!tie) {
    if (carried.previous_kind == NoteKind::kLegato && carried.pending) {
      WriteEventLine(event_text, carried.pending_note_off);
      carried.pending = false;
    }
    FormNoteLine(track.line, running_time, track.note_text, fields.note_velocity);
    WriteEventLine(event_text, track.line);
    console.ShowText(track.line, true);
  }
  if (fields.note_kind == NoteKind::kLegato) {
    StartEventLine(carried.pending_note_off,
                   Store(running_time + static_cast<Extended>(duration) - 1));
    carried.pending_note_off += track.note_text;
    carried.pending_note_off += '0';
    carried.pending = true;
  } else if (fields.note_kind == NoteKind::kNote) {
    Extended offset = Floor(static_cast<Extended>(duration) * kNoteOffFraction);
    StartEventLine(track.line, Store(running_time + offset));
    track.line += track.note_text;
    track.line += '0';
    console.ShowText(kOffArrow, false);
    console.ShowText(track.line, true);
    WriteEventLine(event_text, track.line);
  }
  running_time = Store(static_cast<Extended>(running_time) + duration);
  carried.previous_kind = fields.note_kind;
  carried.previous_pitch_text = pitch_text;
}

}  // namespace

float NoteDuration(Extended unit, float length_code, float dot_factor) {
  Extended plain = Floor(unit * Divide(4, length_code));
  return Store(Floor(plain * dot_factor));
}

void ConvertNoteLines(RecordFile& score, int64_t& read_position, const VoiceSettings& settings,
                      const std::string& note_unit_text, float& running_time,
                      CarriedNoteState& carried, EventText& event_text, Console& console) {
  // The prelude scan leaves the length code at 0 for every track.
  carried.fields.length_code = 0;
  // Every duration starts from the number value of the note-unit text; it is
  // the same for every line of the track.
  TrackContext track{settings, Floor(TextToNumber(note_unit_text)), 0, 0, {}, {}};
  for (;;) {
    carried.fields.dot_factor = 1;
    std::string current_line = ReadScoreLine(score, read_position);
    console.ShowText(current_line, false);
    console.ShowText(kLineArrow, false);
    if (current_line == "END") return;
    ParseNoteLine(current_line, settings.track_volume, carried.fields);
    WriteNoteEvents(current_line, track, running_time, carried, event_text, console);
    if (current_line == "END") return;
  }
}

}  // namespace mus
