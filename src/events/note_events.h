// Turns the note lines of one score file into timed note-on and note-off
// lines: durations from the note unit, L note-offs at nine tenths, M
// note-offs held back until the next sounding line, ties; echoed line by line.
#pragma once

#include <cstdint>
#include <string>

#include "console/console.h"
#include "eventtext/event_line_writer.h"
#include "runtime/number.h"
#include "score/note_line.h"
#include "system/record_file.h"

namespace mus {

// What one note line leaves for the next, never reset, not even between
// tracks: the fields of the last P, M or L line and the held-back note-off.
struct CarriedNoteState {
  NoteFields fields;
  NoteKind previous_kind = NoteKind::kNone;
  std::string previous_pitch_text;
  bool pending = false;
  std::string pending_note_off;
};

// The track settings the note lines use.
struct VoiceSettings {
  std::string channel_text;
  float octave_shift = 0;
  float track_volume = 100;
};

// floor(floor(unit x (4 / length code)) x dot factor), the quotient and
// products in extended precision; "Division by zero" for length code 0.
// `unit` is floor of the number value of the track's note-unit text.
float NoteDuration(Extended unit, float length_code, float dot_factor);

// Reads note lines from `read_position` up to the end line, writes their
// note lines and echoes them. `running_time` (0 on entry) is left after the
// last note line. A pending note-off still held at the end is not written.
void ConvertNoteLines(RecordFile& score, int64_t& read_position, const VoiceSettings& settings,
                      const std::string& note_unit_text, float& running_time,
                      CarriedNoteState& carried, EventText& event_text, Console& console);

}  // namespace mus
