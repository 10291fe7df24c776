#include "cli/voices_in_parallel.h"

#include <malloc.h>

#include <algorithm>
#include <atomic>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "cli/interrupt.h"
#include "cli/piece_conversion.h"
#include "cli/stdin_score.h"
#include "cli/worker_tree.h"
#include "driver/track_conversion.h"
#include "runtime/run_time_error.h"

namespace mus {

namespace {

// An echo that shows nothing: the piece has no transcript.
class NoEcho : public Echo {
 public:
  void Show(std::span<const ShownText>) override {}
};

// A voice track made whole by a converter of its own, which reads a file
// header first and then the track's lines.
class ConvertedTrack : public EventLineSink,
                       public t2mf::SmfOutput,
                       public std::enable_shared_from_this<ConvertedTrack> {
 public:
  ConvertedTrack() : converter_(*this) { failed_ = !converter_.ReadLine("MFile 1 1 96"); }

  void TakeEventLine(std::string_view line_text) override {
    failed_ = failed_ || !converter_.ReadLine(line_text);
  }

  // Note lines come only inside a track, once the lines before are read.
  void TakeNoteEvent(const NoteEventValues& values) override {
    if (++note_lines_ % kLinesBetweenChecks == 0) StopIfInterrupted();
    if (failed_) return;
    converter_.ReadChannelEvent(values.time, NoteChannelEvent(values));
  }

  // The chunk stays in the converter's track encoder, which holds no other.
  [[nodiscard]] bool AppendTrack(std::string_view chunk) override {
    chunk_ = chunk;
    return true;
  }
  [[nodiscard]] bool WriteHeader(std::string_view) override { return true; }

  // Hands the track to `sink`, which may keep it, and with it the chunk's
  // bytes; false when it must come as lines.
  bool HandTo(VoiceSink& sink) {
    return !failed_ && sink.TakeConvertedTrack(converter_, chunk_, shared_from_this());
  }

 private:
  static constexpr size_t kLinesBetweenChecks = 4096;

  t2mf::Converter converter_;
  std::string_view chunk_;
  bool failed_;
  size_t note_lines_ = 0;
};

// One track as its thread left it.
struct TrackRun {
  std::shared_ptr<ConvertedTrack> converted;
  std::unique_ptr<TrackWatch> watch;  // none when nothing watches the piece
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
  for (size_t i = 0; i < piece.tracks.size(); ++i) {
    TrackJob job = TakeOnTrack(piece, i, tempo_multiplier, settings);
    inputs.push_back({std::move(job), settings});
    ApplyVolumeRule(settings);
  }
  return inputs;
}

// Converts one track from `carried` into `sink`, as the conversion in order
// does, failures of its score file naming the file; `watch`, when given,
// sees the track.
void ConvertTrackInto(const TrackInput& input, CarriedNoteState& carried, EventLineSink& sink,
                      OpenStart* open, TrackObserver* watch) {
  std::unique_ptr<RecordFile> score;
  try {
    score = OpenScore(input.job.score_path);
  } catch (RunTimeError& error) {
    error.set_location({input.job.score_path, 0, std::nullopt});
    throw;
  }
  EventText event_text;
  event_text.sink = &sink;
  event_text.note_values = true;
  NoEcho no_echo;
  TrackSettings settings = input.settings;
  TrackConverter(carried, event_text, no_echo, watch, open)
      .ConvertTrack(input.job, *score, settings);
}

// Converts one track from `start` into a converter of its own, seen by the
// run's watch; a failure is kept, for the caller to go the way in order.
void RunTrack(const TrackInput& input, const CarriedNoteState& start, TrackRun& run) {
  try {
    run.converted = std::make_shared<ConvertedTrack>();
    run.open = OpenStart();
    run.end = start;
    ConvertTrackInto(input, run.end, *run.converted, &run.open, run.watch.get());
  } catch (...) {
    run.failure = std::current_exception();
  }
}

// Makes every heap grow in steps of many megabytes. Growing a heap changes
// the process's mappings, which holds up the page faults of every other
// thread; with a thread a track, small steps made the tracks wait on each
// other. Memory is only taken up as it is used, so the peak grows little.
void GrowHeapsInLargeSteps() {
  constexpr int kHeapStep = 16 << 20;
  mallopt(M_TOP_PAD, kHeapStep);
}

// Runs `job(i)` for every i in `indexes` on up to `threads` threads, and
// `alongside()` on this one meanwhile, before it joins in.
template <typename Job, typename Alongside>
void OnThreads(const std::vector<size_t>& indexes, unsigned threads, const Job& job,
               const Alongside& alongside) {
  std::atomic<size_t> next{0};
  auto work = [&] {
    for (size_t i; (i = next.fetch_add(1)) < indexes.size();) job(indexes[i]);
  };
  const size_t worker_count = std::min<size_t>(std::max(threads, 2u) - 1, indexes.size());
  const std::function<void()> worker_work = work;
  WorkerTree workers(worker_count, worker_work);
  std::exception_ptr failure;
  try {
    alongside();
  } catch (...) {
    failure = std::current_exception();
  }
  work();
  workers.Join();
  if (failure) std::rethrow_exception(failure);
}

// True when a track converted from a fresh start is the same from `start`:
// its first note line neither ties into a legato note before it nor has a
// held note-off to write first.
bool StartChangesNothing(const OpenStart& open, const CarriedNoteState& start) {
  if (!open.note_line || start.previous_kind != NoteKind::kLegato) return true;
  return open.first_pitch_text != start.previous_pitch_text && !start.pending;
}

// The state a track run from a fresh start leaves when it starts from
// `start`: only what the track never wrote passes through, and a held
// note-off that its first note line writes is no longer held.
CarriedNoteState EndState(const TrackRun& run, const CarriedNoteState& start) {
  const OpenStart& open = run.open;
  CarriedNoteState end = run.end;
  if (!open.note_line) {
    end.fields.note_kind = start.fields.note_kind;
    end.fields.note_velocity = start.fields.note_velocity;
    end.fields.octave_digit = start.fields.octave_digit;
    end.fields.plain_octave_digit = start.fields.plain_octave_digit;
    end.previous_kind = start.previous_kind;
    end.previous_pitch_text = start.previous_pitch_text;
  }
  if (!open.legato_line) {
    const bool after_legato = open.note_line && start.previous_kind == NoteKind::kLegato;
    const bool tie = after_legato && open.first_pitch_text == start.previous_pitch_text;
    end.pending = start.pending && !(after_legato && !tie);
    end.pending_note_off = start.pending_note_off;
    end.pending_values = start.pending_values;
  }
  return end;
}

// A new watch of `split` for a track after a note line of `previous_octave`;
// none without `split`.
std::unique_ptr<TrackWatch> WatchOf(const SplitObserver* split, float previous_octave) {
  return split != nullptr ? split->WatchTrack(previous_octave) : nullptr;
}

// Joins what `watch` has seen, when there is one, into `split`.
void JoinWatch(SplitObserver* split, const std::unique_ptr<TrackWatch>& watch) {
  if (watch) split->Join(*watch);
}

// The octave of the note line before the track after the one `watch` saw,
// `before` being the one before that one.
float OctaveAfter(const std::unique_ptr<TrackWatch>& watch, float before) {
  return watch ? watch->LastOctave().value_or(before) : before;
}

// Converts one track into `sink` from `state`, seen by `watch`, which is
// joined into `split` however the track ends.
void ConvertWatched(const TrackInput& input, CarriedNoteState& state, EventLineSink& sink,
                    SplitObserver* split, const std::unique_ptr<TrackWatch>& watch) {
  try {
    ConvertTrackInto(input, state, sink, nullptr, watch.get());
  } catch (...) {
    JoinWatch(split, watch);
    throw;
  }
  JoinWatch(split, watch);
}

// The tracks from `first` on, one after another into `sink`, from `state`
// and after a note line of `previous_octave`, each watched in its turn.
void ConvertInOrder(const std::vector<TrackInput>& inputs, size_t first, CarriedNoteState state,
                    float previous_octave, EventLineSink& sink, SplitObserver* split) {
  for (size_t i = first; i < inputs.size(); ++i) {
    const std::unique_ptr<TrackWatch> watch = WatchOf(split, previous_octave);
    ConvertWatched(inputs[i], state, sink, split, watch);
    previous_octave = OctaveAfter(watch, previous_octave);
  }
}

}  // namespace

bool ConvertVoicesInParallel(const PiecePlan& piece, float tempo_multiplier, unsigned threads,
                             VoiceSink& sink, SplitObserver* split) {
  if (piece.tracks.size() < 2 || threads < 2) return false;
  std::vector<TrackInput> inputs;
  try {
    inputs = TrackInputs(piece, tempo_multiplier);
  } catch (const RunTimeError&) {
    return false;
  }
  GrowHeapsInLargeSteps();
  // The first track, which holds the header track, goes straight to the
  // sink; the others meanwhile from a fresh start on their own threads.
  std::vector<TrackRun> runs(inputs.size());
  std::vector<size_t> later(inputs.size() - 1);
  for (size_t i = 0; i < later.size(); ++i) later[i] = i + 1;
  // A fresh start has no note line before: a tie into the track, which
  // needs one, makes it a track converted again.
  for (size_t i : later) runs[i].watch = WatchOf(split, 0);
  const std::unique_ptr<TrackWatch> first_watch = WatchOf(split, 0);
  const CarriedNoteState fresh;
  CarriedNoteState first_end;
  OnThreads(
      later, threads, [&](size_t i) { RunTrack(inputs[i], fresh, runs[i]); },
      [&] { ConvertWatched(inputs[0], first_end, sink, split, first_watch); });
  // Where each really starts, worked out from the runs alone, up to the
  // first that failed; a track whose start changes its first note line is
  // converted again from there.
  std::vector<CarriedNoteState> starts(inputs.size());
  std::vector<float> octaves_before(inputs.size());
  starts[1] = first_end;
  octaves_before[1] = OctaveAfter(first_watch, 0);
  size_t failed = 1;
  std::vector<size_t> again;
  for (; failed < inputs.size() && !runs[failed].failure; ++failed) {
    if (!StartChangesNothing(runs[failed].open, starts[failed])) again.push_back(failed);
    if (failed + 1 < inputs.size()) {
      starts[failed + 1] = EndState(runs[failed], starts[failed]);
      octaves_before[failed + 1] = OctaveAfter(runs[failed].watch, octaves_before[failed]);
    }
  }
  // A track converted again is watched again: its first note line may tie.
  for (size_t i : again) runs[i].watch = WatchOf(split, octaves_before[i]);
  OnThreads(
      again, threads, [&](size_t i) { RunTrack(inputs[i], starts[i], runs[i]); }, [] {});
  for (size_t i = 1; i < failed; ++i) {
    if (runs[i].failure) {
      // Only a track converted again can fail here: from here on in order.
      failed = i;
      break;
    }
    // The watch saw the track from its real start, as its lines again would.
    JoinWatch(split, runs[i].watch);
    if (!runs[i].converted->HandTo(sink)) {
      CarriedNoteState state = starts[i];
      ConvertTrackInto(inputs[i], state, sink, nullptr, nullptr);
    }
    runs[i] = TrackRun();
  }
  if (failed < inputs.size()) {
    ConvertInOrder(inputs, failed, starts[failed], octaves_before[failed], sink, split);
  }
  return true;
}

}  // namespace mus
