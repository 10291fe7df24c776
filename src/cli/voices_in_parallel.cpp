#include "cli/voices_in_parallel.h"

#include <algorithm>
#include <atomic>
#include <exception>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "cli/interrupt.h"
#include "driver/track_conversion.h"
#include "runtime/run_time_error.h"
#include "system/host_score_file.h"

namespace mus {

namespace {

// An echo that shows nothing: the piece has no transcript.
class NoEcho : public Echo {
 public:
  void Show(std::span<const ShownText>) override {}
};

// The event lines of one track in their order, kept until its turn.
class RecordedLines : public EventLineSink {
 public:
  void TakeEventLine(std::string_view line_text) override {
    lines_.push_back({{}, static_cast<uint32_t>(line_text.size())});
    texts_.append(line_text);
    StopNowAndThen();
  }

  void TakeNoteEvent(const NoteEventValues& values) override {
    lines_.push_back({values, kNoText});
    StopNowAndThen();
  }

  // Hands the lines to `sink`; before line `first_note_line` (a count of
  // lines) it writes `before` when given, and leaves that line out when
  // `leave_out_first` is set.
  void HandTo(EventLineSink& sink, size_t first_note_line, const CarriedNoteState* before,
              bool leave_out_first) const {
    size_t text_at = 0;
    for (size_t i = 0; i < lines_.size(); ++i) {
      const Line& line = lines_[i];
      if (i == first_note_line) {
        if (before != nullptr) WriteHeldNoteOff(*before, sink);
        if (leave_out_first) {
          text_at += line.text_size == kNoText ? 0 : line.text_size;
          continue;
        }
      }
      if (line.text_size == kNoText) {
        sink.TakeNoteEvent(line.values);
      } else {
        sink.TakeEventLine(std::string_view(texts_).substr(text_at, line.text_size));
        text_at += line.text_size;
      }
    }
  }

  static void WriteHeldNoteOff(const CarriedNoteState& state, EventLineSink& sink) {
    if (state.pending_values) {
      sink.TakeNoteEvent(*state.pending_values);
    } else {
      sink.TakeEventLine(state.pending_note_off);
    }
  }

 private:
  static constexpr uint32_t kNoText = UINT32_MAX;
  static constexpr size_t kLinesBetweenChecks = 4096;

  struct Line {
    NoteEventValues values;
    uint32_t text_size;  // kNoText for a note line by its values
  };

  void StopNowAndThen() const {
    if (lines_.size() % kLinesBetweenChecks == 0) StopIfInterrupted();
  }

  std::vector<Line> lines_;
  std::string texts_;
};

// One track as its thread left it.
struct TrackRun {
  RecordedLines lines;
  OpenStart open;
  CarriedNoteState end;  // the carried state after the track
  std::exception_ptr failure;
};

// A track's job and its settings, worked out in order before any converts.
struct TrackInput {
  TrackJob job;
  TrackSettings settings;
};

std::vector<TrackInput> TrackInputs(const PiecePlan& piece, float tempo_multiplier) {
  std::vector<TrackInput> inputs;
  TrackSettings settings;
  const auto track_count = static_cast<float>(piece.tracks.size());
  for (size_t i = 0; i < piece.tracks.size(); ++i) {
    const TrackPlan& track = piece.tracks[i];
    const auto track_number = static_cast<float>(i + 1);
    ApplyTrackAnswers(track_number, track.answers, settings);
    inputs.push_back(
        {{track_number, track_count, track.name, track.score_path, tempo_multiplier}, settings});
    ApplyVolumeRule(settings);
  }
  return inputs;
}

// Converts one track from a fresh start; a failure is kept, for the caller
// to go the way in order.
void RunTrack(const TrackInput& input, TrackRun& run) {
  try {
    EventText event_text;
    event_text.sink = &run.lines;
    event_text.note_values = true;
    NoEcho no_echo;
    TrackSettings settings = input.settings;
    std::unique_ptr<RecordFile> score = OpenHostScoreFile(input.job.score_path);
    TrackConverter(run.end, event_text, no_echo, nullptr, &run.open)
        .ConvertTrack(input.job, *score, settings);
  } catch (...) {
    run.failure = std::current_exception();
  }
}

// Hands a track run from a fresh start to `sink` as if it had started from
// `state`, and makes `state` the one it leaves.
void HandOver(const TrackRun& run, CarriedNoteState& state, EventLineSink& sink) {
  const OpenStart& open = run.open;
  const bool after_legato = open.note_line && state.previous_kind == NoteKind::kLegato;
  const bool tie = after_legato && open.first_pitch_text == state.previous_pitch_text;
  const bool held_off_written = after_legato && !tie && state.pending;
  run.lines.HandTo(sink, static_cast<size_t>(open.first_line_at),
                   held_off_written ? &state : nullptr, tie);
  CarriedNoteState next = run.end;
  if (!open.note_line) {
    next.fields.note_kind = state.fields.note_kind;
    next.fields.note_velocity = state.fields.note_velocity;
    next.fields.octave_digit = state.fields.octave_digit;
    next.previous_kind = state.previous_kind;
    next.previous_pitch_text = state.previous_pitch_text;
  }
  if (!open.legato_line) {
    next.pending = state.pending && !held_off_written;
    next.pending_note_off = state.pending_note_off;
    next.pending_values = state.pending_values;
  }
  state = std::move(next);
}

}  // namespace

bool ConvertVoicesInParallel(const PiecePlan& piece, float tempo_multiplier, unsigned threads,
                             EventLineSink& sink) {
  if (piece.tracks.size() < 2) return false;
  std::vector<TrackInput> inputs;
  try {
    inputs = TrackInputs(piece, tempo_multiplier);
  } catch (const RunTimeError&) {
    return false;
  }
  std::vector<TrackRun> runs(inputs.size());
  std::atomic<size_t> next_track{0};
  auto work = [&] {
    for (size_t i; (i = next_track.fetch_add(1)) < inputs.size();) RunTrack(inputs[i], runs[i]);
  };
  std::vector<std::thread> workers;
  const size_t worker_count = std::min<size_t>(std::max(threads, 1u), inputs.size());
  for (size_t i = 1; i < worker_count; ++i) workers.emplace_back(work);
  work();
  for (std::thread& worker : workers) worker.join();
  for (const TrackRun& run : runs) {
    if (run.failure) return false;
  }
  CarriedNoteState state;
  for (TrackRun& run : runs) {
    HandOver(run, state, sink);
    run = TrackRun();
  }
  return true;
}

}  // namespace mus
