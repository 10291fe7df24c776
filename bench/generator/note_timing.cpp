// Mirrors the event writing of mus line by line, so the generated CSV holds
// the very events that mus and t2mf produce from the generated scores.
#include "generator/note_timing.h"

#include <cmath>
#include <stdexcept>

#include "generator/pitch.h"

namespace bench {

namespace {

constexpr int kTrackVolume = 100;
constexpr int64_t kTimeLimit = 10'000'000;  // event times have at most 7 digits
constexpr float kNoteOffFraction = 0.9f;    // mus scales by the single-precision 0.9

// floor(duration x 0.9f) in extended precision, as mus computes it.
int64_t NoteOffOffset(int ticks) {
  return static_cast<int64_t>(std::floor(static_cast<long double>(ticks) * kNoteOffFraction));
}

void Add(VoiceTiming& timing, const NoteEvent& event) {
  if (event.time >= kTimeLimit) throw std::logic_error("event time needs 8 digits");
  timing.events.push_back(event);
}

// The events of one line at the running time; returns the line's ticks.
int TimeLine(const ScoreNote& line, int channel, int64_t time, TimingState& state,
             VoiceTiming& timing) {
  int ticks = NoteTicks(line, kNoteUnit);
  int note = MidiNote(line.pitch, line.octave_digit + 1);
  bool tie = state.previous_legato && line.pitch == state.previous_pitch;
  if (tie != line.tied) throw std::logic_error("a line ties otherwise than generated");
  if (!tie) {
    if (state.previous_legato && state.pending) {
      Add(timing, state.pending_note_off);
      state.pending = false;
    }
    Add(timing, {time, channel, note, line.kind == LineKind::kRest ? 0 : kTrackVolume});
  }
  if (line.kind == LineKind::kLegato) {
    state.pending_note_off = {time + ticks - 1, channel, note, 0};
    state.pending = true;
  } else if (line.kind == LineKind::kNote) {
    Add(timing, {time + NoteOffOffset(ticks), channel, note, 0});
  }
  state.previous_legato = line.kind == LineKind::kLegato;
  state.previous_pitch = line.pitch;
  return ticks;
}

}  // namespace

VoiceTiming TimeVoice(const std::vector<ScoreNote>& notes, int channel, TimingState& state) {
  VoiceTiming timing;
  timing.events.reserve(notes.size() * 2);
  for (const ScoreNote& line : notes) {
    timing.end_time += TimeLine(line, channel, timing.end_time, state, timing);
  }
  if (timing.end_time >= kTimeLimit) throw std::logic_error("track end time needs 8 digits");
  return timing;
}

}  // namespace bench
