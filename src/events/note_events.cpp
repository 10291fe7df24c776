#include "events/note_events.h"

#include <limits>

#include "eventtext/event_lines.h"
#include "runtime/number.h"

namespace mus {

NoteConverter::NoteConverter(const VoiceSettings& settings, std::string_view note_unit_text,
                             CarriedNoteState& carried, EventText& event_text, Echo& echo,
                             NoteObserver* observer, OpenStart* open_start)
    : settings_(settings),
      durations_(note_unit_text),
      carried_(carried),
      event_text_(event_text),
      echo_(echo),
      observer_(observer),
      open_start_(open_start),
      plain_status_(PlainNoteStatus(settings.channel_text)),
      line_ends_(settings.channel_text) {
  octave_numbers_.fill(std::numeric_limits<float>::quiet_NaN());
  echo_line_[kEchoLine + 1] = {kLineArrow, false};
}

float NoteConverter::ConvertNoteLines(ScoreReader& score) {
  // The prelude scan leaves the length code at 0 for every track.
  carried_.fields.length_code = 0;
  carried_.fields.plain_length_code = NoteFields::kNotPlain;
  for (;;) {
    carried_.fields.dot_factor = 1;
    // The line stays in the score's buffer while its events are made.
    std::string_view score_line = score.ReadScoreLineInPlace();
    echo_line_[kEchoLine].text = score_line;
    echo_size_ = kEchoLine + 2;
    if (score_line == "END") {
      ShowEcho();
      return running_time_;
    }
    std::string_view pitch_text;
    try {
      pitch_text = ParseNoteLine(score_line, settings_.track_volume, carried_.fields);
      score_line_ = score.line_number();
      if (open_start_ != nullptr) NoteWhatIsTaken(pitch_text);
      WriteNoteEvents(pitch_text);
    } catch (...) {
      // A failure shows what the line had shown up to it.
      ShowEcho();
      throw;
    }
    ShowEcho();
    // A line that reads "END" only once taken apart ("END$" without its "$",
    // or the pitch text of "L04O4END") has its events like any note line and
    // then ends the track as well.
    if (pitch_text == "END") return running_time_;
  }
}

float NoteConverter::OctaveNumber(const NoteFields& fields) {
  float& kept = octave_numbers_[static_cast<size_t>(fields.plain_octave_digit)];
  if (kept != kept) kept = Store(fields.octave_digit + 1.0L + settings_.octave_shift);
  return kept;
}

void NoteConverter::ShowEcho() { echo_.Show({echo_line_, echo_size_}); }

const NoteLineEnds::Ends& NoteConverter::LineEnds(std::string_view pitch_text,
                                                  float octave_number) {
  if (note_ends_ == nullptr) {
    note_ends_ = &line_ends_.For(pitch_text, octave_number, carried_.fields.note_velocity);
  }
  return *note_ends_;
}

std::optional<NoteEventValues> NoteConverter::PlainLine(float time, uint8_t velocity) const {
  if (!plain_note_) return std::nullopt;
  const std::optional<uint32_t> plain_time = PlainEventTime(time);
  if (!plain_time) return std::nullopt;
  NoteEventValues line = *plain_note_;
  line.time = *plain_time;
  line.velocity = velocity;
  return line;
}

void NoteConverter::NoteWhatIsTaken(std::string_view pitch_text) {
  open_start_->legato_line |= carried_.fields.note_kind == NoteKind::kLegato;
  if (!open_start_->note_line) {
    open_start_->note_line = true;
    open_start_->first_pitch_text = pitch_text;
    open_start_->first_line_at = event_text_.lines;
  }
}

void NoteConverter::WritePendingNoteOff() {
  if (carried_.pending_values) {
    WriteNoteEvent(event_text_, *carried_.pending_values);
  } else {
    WriteEndedEventLine(event_text_, carried_.pending_note_off.text());
  }
  carried_.pending = false;
}

void NoteConverter::WriteNoteEvents(std::string_view pitch_text) {
  const NoteFields& fields = carried_.fields;
  const float octave_number = OctaveNumber(fields);
  note_ends_ = nullptr;
  plain_note_.reset();
  if (event_text_.note_values && plain_status_) {
    const std::optional<uint8_t> key = PlainNoteKey(pitch_text, octave_number);
    const std::optional<uint8_t> velocity = PlainVelocity(fields.note_velocity);
    if (key && velocity) plain_note_ = NoteEventValues{0, *plain_status_, *key, *velocity};
  }
  // Every line's note-on line is formed, a tie's too, before anything else
  // can fail or be written: a time too large for it stops the run here. A
  // plain time is never too large.
  const std::optional<NoteEventValues> note_on =
      PlainLine(running_time_, plain_note_ ? plain_note_->velocity : 0);
  if (!note_on) {
    FormTimedLine(note_on_line_, running_time_, LineEnds(pitch_text, octave_number).note_on);
  }
  float duration =
      durations_.Duration(fields.length_code, fields.dot_factor, fields.plain_length_code);
  bool tie =
      carried_.previous_kind == NoteKind::kLegato && carried_.previous_pitch_text == pitch_text;
  if (observer_ != nullptr) {
    observer_->NoteConverted(
        {score_line_, echo_line_[0].text, fields, pitch_text, octave_number, duration, tie});
  }
  if (!tie) {
    if (carried_.previous_kind == NoteKind::kLegato && carried_.pending) WritePendingNoteOff();
    if (note_on) {
      WriteNoteEvent(event_text_, *note_on);
      EchoNoteOn({});
    } else {
      WriteEndedEventLine(event_text_, note_on_line_.text());
      EchoNoteOn(WithoutLineEnd(note_on_line_.text()));
    }
  }
  if (fields.note_kind == NoteKind::kLegato) {
    const float off_time = Store(running_time_ + static_cast<Extended>(duration) - 1);
    carried_.pending_values = PlainLine(off_time, 0);
    if (!carried_.pending_values) {
      FormTimedLine(carried_.pending_note_off, off_time,
                    LineEnds(pitch_text, octave_number).note_off);
    }
    carried_.pending = true;
  } else if (fields.note_kind == NoteKind::kNote) {
    const Extended offset = durations_.LastNoteOffOffset();
    const float off_time = Store(running_time_ + offset);
    const std::optional<NoteEventValues> note_off = PlainLine(off_time, 0);
    if (note_off) {
      EchoNoteOff({});
      WriteNoteEvent(event_text_, *note_off);
    } else {
      FormTimedLine(note_off_line_, off_time, LineEnds(pitch_text, octave_number).note_off);
      EchoNoteOff(WithoutLineEnd(note_off_line_.text()));
      WriteEndedEventLine(event_text_, note_off_line_.text());
    }
  }
  running_time_ = Store(static_cast<Extended>(running_time_) + duration);
  carried_.previous_kind = fields.note_kind;
  // Read only after a legato line: other lines skip the copy, and so does a
  // tie, whose pitch text is the one kept already.
  if (fields.note_kind == NoteKind::kLegato && !tie)
    carried_.previous_pitch_text.Assign(pitch_text);
}

}  // namespace mus
