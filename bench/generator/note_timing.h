// The note events mus writes for the note lines of one voice, worked out by
// its timing rules: L note-offs at nine tenths of the duration, M note-offs
// held back until the next sounding line, ties without a new note-on.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "generator/score_note.h"

namespace bench {

struct NoteEvent {
  int64_t time = 0;
  int channel = 1;  // 1 to 16, as the event text writes it
  int note = 0;
  int velocity = 0;
};

// What one line leaves for the next; mus never resets it between voices.
struct TimingState {
  bool previous_legato = false;
  std::string previous_pitch;
  bool pending = false;
  NoteEvent pending_note_off;
};

struct VoiceTiming {
  std::vector<NoteEvent> events;
  int64_t end_time = 0;  // the running time after the last line
};

// The note unit of a score with division 240 and tempo multiplier 1.
inline constexpr int kNoteUnit = 120;

// Times each line from 0 on. Fails (std::logic_error) when a line's tie by
// mus's rule differs from its `tied` mark, or a time needs 8 digits.
VoiceTiming TimeVoice(const std::vector<ScoreNote>& notes, int channel, TimingState& state);

}  // namespace bench
