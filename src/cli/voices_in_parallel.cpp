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

// A voice track made whole by a converter of its own, which reads a file
// header first and then the track's lines.
class ConvertedTrack : public EventLineSink, public t2mf::SmfOutput {
 public:
  ConvertedTrack() : converter_(*this) { failed_ = !converter_.ReadLine("MFile 1 1 96"); }

  void TakeEventLine(std::string_view line_text) override {
    failed_ = failed_ || !converter_.ReadLine(line_text);
  }

  // Note lines come only inside a track, once the lines before are read.
  void TakeNoteEvent(const NoteEventValues& values) override {
    if (failed_) return;
    converter_.ReadChannelEvent(values.time, {{static_cast<char>(values.status),
                                               static_cast<char>(values.key),
                                               static_cast<char>(values.velocity)},
                                              3});
  }

  [[nodiscard]] bool AppendTrack(std::string_view chunk) override {
    chunk_ = chunk;
    return true;
  }
  [[nodiscard]] bool WriteHeader(std::string_view) override { return true; }

  // Hands the track to `sink`; false when it must come as lines.
  bool HandTo(VoiceSink& sink) const {
    return !failed_ && sink.TakeConvertedTrack(converter_, chunk_);
  }

 private:
  t2mf::Converter converter_;
  std::string chunk_;
  bool failed_;
};

// One track as its thread left it.
struct TrackRun {
  RecordedLines lines;
  OpenStart open;
  CarriedNoteState end;  // the carried state after the track
  std::exception_ptr failure;
  std::unique_ptr<ConvertedTrack> converted;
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

// Runs `job(i)` for every i below `count` on up to `threads` threads.
template <typename Job>
void OnThreads(size_t count, unsigned threads, const Job& job) {
  std::atomic<size_t> next{0};
  auto work = [&] {
    for (size_t i; (i = next.fetch_add(1)) < count;) job(i);
  };
  std::vector<std::thread> workers;
  const size_t worker_count = std::min<size_t>(std::max(threads, 1u), count);
  for (size_t i = 1; i < worker_count; ++i) workers.emplace_back(work);
  work();
  for (std::thread& worker : workers) worker.join();
}

// What the state a track really starts from changes at its first note line.
struct StartChange {
  bool tie = false;               // its note-on is left out
  const CarriedNoteState* held_off = nullptr;  // this note-off is written before it
};

StartChange ChangeAtStart(const OpenStart& open, const CarriedNoteState& start) {
  const bool after_legato = open.note_line && start.previous_kind == NoteKind::kLegato;
  StartChange change;
  change.tie = after_legato && open.first_pitch_text == start.previous_pitch_text;
  if (after_legato && !change.tie && start.pending) change.held_off = &start;
  return change;
}

// The state a track run from a fresh start leaves when it starts from `start`.
CarriedNoteState EndState(const TrackRun& run, const CarriedNoteState& start) {
  const OpenStart& open = run.open;
  CarriedNoteState end = run.end;
  if (!open.note_line) {
    end.fields.note_kind = start.fields.note_kind;
    end.fields.note_velocity = start.fields.note_velocity;
    end.fields.octave_digit = start.fields.octave_digit;
    end.previous_kind = start.previous_kind;
    end.previous_pitch_text = start.previous_pitch_text;
  }
  if (!open.legato_line) {
    end.pending = start.pending && ChangeAtStart(open, start).held_off == nullptr;
    end.pending_note_off = start.pending_note_off;
    end.pending_values = start.pending_values;
  }
  return end;
}

// The lines of a track run from a fresh start, as they are from `start`.
void HandLinesTo(const TrackRun& run, const CarriedNoteState& start, EventLineSink& sink) {
  const StartChange change = ChangeAtStart(run.open, start);
  run.lines.HandTo(sink, static_cast<size_t>(run.open.first_line_at), change.held_off,
                   change.tie);
}

}  // namespace

bool ConvertVoicesInParallel(const PiecePlan& piece, float tempo_multiplier, unsigned threads,
                             VoiceSink& sink) {
  if (piece.tracks.size() < 2) return false;
  std::vector<TrackInput> inputs;
  try {
    inputs = TrackInputs(piece, tempo_multiplier);
  } catch (const RunTimeError&) {
    return false;
  }
  std::vector<TrackRun> runs(inputs.size());
  OnThreads(runs.size(), threads, [&](size_t i) { RunTrack(inputs[i], runs[i]); });
  for (const TrackRun& run : runs) {
    if (run.failure) return false;
  }
  // Where each track really starts, worked out from the runs alone.
  std::vector<CarriedNoteState> starts(runs.size());
  for (size_t i = 1; i < runs.size(); ++i) starts[i] = EndState(runs[i - 1], starts[i - 1]);
  // The first track holds the header track, which the sink must read.
  OnThreads(runs.size() - 1, threads, [&](size_t i) {
    TrackRun& run = runs[i + 1];
    run.converted = std::make_unique<ConvertedTrack>();
    HandLinesTo(run, starts[i + 1], *run.converted);
  });
  for (size_t i = 0; i < runs.size(); ++i) {
    if (!runs[i].converted || !runs[i].converted->HandTo(sink)) {
      HandLinesTo(runs[i], starts[i], sink);
    }
    runs[i] = TrackRun();
  }
  return true;
}

}  // namespace mus
