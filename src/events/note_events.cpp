#include "events/note_events.h"

#include "eventtext/event_lines.h"
#include "runtime/number.h"

namespace mus {

namespace {

constexpr std::string_view kLineArrow = "   ----->   ";
constexpr std::string_view kOffArrow = "        ----->";
constexpr float kNoteOffFraction = 0.9f;  // the single-precision 0.9, as the timing has it

}  // namespace

NoteConverter::NoteConverter(const VoiceSettings& settings, std::string_view note_unit_text,
                             CarriedNoteState& carried, EventText& event_text, Echo& echo,
                             NoteObserver* observer)
    : settings_(settings),
      durations_(note_unit_text),
      carried_(carried),
      event_text_(event_text),
      echo_(echo),
      observer_(observer) {}

float NoteConverter::ConvertNoteLines(ScoreReader& score) {
  // The prelude scan leaves the length code at 0 for every track.
  carried_.fields.length_code = 0;
  for (;;) {
    carried_.fields.dot_factor = 1;
    std::string current_line = score.ReadScoreLine();
    echo_.ShowText(current_line, false);
    echo_.ShowText(kLineArrow, false);
    if (current_line == "END") return running_time_;
    ParseNoteLine(current_line, settings_.track_volume, carried_.fields);
    score_line_ = score.line_number();
    WriteNoteEvents(current_line);
    // A line that reads "END" only once taken apart ("END$" without its "$",
    // or the pitch text of "L04O4END") has its events like any note line and
    // then ends the track as well.
    if (current_line == "END") return running_time_;
  }
}

void NoteConverter::WriteNoteEvents(const std::string& pitch_text) {
  const NoteFields& fields = carried_.fields;
  float octave_number = Store(fields.octave_digit + 1.0L + settings_.octave_shift);
  FormNoteText(note_text_, settings_.channel_text, pitch_text, octave_number);
  // Every line's note-on line is formed, a tie's too, before anything else
  // can fail or be written: a time too large for it stops the run here.
  FormNoteLine(line_, running_time_, note_text_, fields.note_velocity);
  float duration = durations_.Duration(fields.length_code, fields.dot_factor);
  bool tie =
      carried_.previous_kind == NoteKind::kLegato && pitch_text == carried_.previous_pitch_text;
  if (observer_ != nullptr) {
    observer_->NoteConverted({score_line_, fields, pitch_text, octave_number, duration, tie});
  }
  if (!tie) {
    if (carried_.previous_kind == NoteKind::kLegato && carried_.pending) {
      WriteEventLine(event_text_, carried_.pending_note_off);
      carried_.pending = false;
    }
    WriteEventLine(event_text_, line_);
    echo_.ShowText(line_, true);
  }
  if (fields.note_kind == NoteKind::kLegato) {
    StartEventLine(carried_.pending_note_off,
                   Store(running_time_ + static_cast<Extended>(duration) - 1));
    carried_.pending_note_off += note_text_;
    carried_.pending_note_off += '0';
    carried_.pending = true;
  } else if (fields.note_kind == NoteKind::kNote) {
    Extended offset = Floor(static_cast<Extended>(duration) * kNoteOffFraction);
    StartEventLine(line_, Store(running_time_ + offset));
    line_ += note_text_;
    line_ += '0';
    echo_.ShowText(kOffArrow, false);
    echo_.ShowText(line_, true);
    WriteEventLine(event_text_, line_);
  }
  running_time_ = Store(static_cast<Extended>(running_time_) + duration);
  carried_.previous_kind = fields.note_kind;
  carried_.previous_pitch_text = pitch_text;
}

}  // namespace mus
