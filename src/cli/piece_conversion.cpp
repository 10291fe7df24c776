#include "cli/piece_conversion.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>

#include "cli/interrupt.h"
#include "cli/score_warnings.h"
#include "cli/stdin_score.h"
#include "cli/voices_in_parallel.h"
#include "driver/track_conversion.h"
#include "output/staged_file.h"
#include "runtime/copy_bytes.h"
#include "runtime/run_time_error.h"
#include "t2mf/converter.h"
#include "t2mf/smf_writer.h"

namespace mus {

namespace {

constexpr const char* kRefused = "Event line refused";

// An event line the converter refused. The dialogue would only learn of it
// once the whole event text was written, after every run-time rule had had
// its say, so it is held back until the rest of the piece is known to pass.
class EventLineRefused : public RunTimeError {
 public:
  // `event_line` counts the piece's event lines from 1.
  EventLineRefused(std::string reason, size_t event_line)
      : RunTimeError(kRefused, std::move(reason)), event_line_(event_line) {}

  size_t event_line() const { return event_line_; }

 private:
  size_t event_line_;
};

// What the tracks of `piece` are expected to take in the MIDI file: as
// many bytes as its score files, whose note lines become fewer bytes of
// events, up to a bound; none for a score that is no regular file. Only
// room made ahead, so a wrong guess costs no more than a copy.
size_t ExpectedTrackBytes(const PiecePlan& piece) {
  constexpr size_t kMostExpected = size_t{64} << 20;
  size_t bytes = 0;
  for (const TrackPlan& track : piece.tracks) {
    struct stat status {};
    if (IsStandardInput(track.score_path) || stat(track.score_path.c_str(), &status) != 0 ||
        !S_ISREG(status.st_mode)) {
      continue;
    }
    bytes += static_cast<size_t>(status.st_size);
  }
  return std::min(bytes, kMostExpected);
}

// The converter fed whole lines in batches, its MIDI file kept in memory.
// The batch is the converter's fast path: it reads many LF-ended lines in
// one call. A refusal found in a batch names its event line, not the score
// line that made it (that one may lie behind): ConvertPiece finds that.
class InMemoryMidi : public VoiceSink, public t2mf::SmfOutput {
 public:
  // `piece` must outlive the converter.
  explicit InMemoryMidi(const PiecePlan& piece) : converter_(*this), piece_(piece) {}

  void TakeEventLine(std::string_view line_text) override {
    if (line_text.size() >= kBatchRoom || !FitsBatch(line_text)) {
      ReadAlone(line_text);
      return;
    }
    if (line_text.size() + 1 > batch_room_ - batch_size_) MakeBatchRoom(line_text.size() + 1);
    char* to = batch_.get() + batch_size_;
    CopyBytes(to, line_text.data(), line_text.size());
    to[line_text.size()] = '\n';
    batch_size_ += line_text.size() + 1;
  }

  // Only note lines inside a track come as values, once the lines before
  // them are read: the converter then reads the line's text as exactly
  // this channel event.
  void TakeNoteEvent(const NoteEventValues& values) override {
    if (batch_size_ != 0) FlushLines();
    converter_.ReadChannelEvent(values.time, NoteChannelEvent(values));
  }

  // The chunk becomes a part of the file as it is, kept by `keeper`.
  [[nodiscard]] bool TakeConvertedTrack(const t2mf::Converter& track, std::string_view chunk,
                                        std::shared_ptr<const void> keeper) override {
    if (batch_size_ != 0) FlushLines();
    joined_keeper_ = std::move(keeper);
    const bool joined = converter_.JoinTrack(track, chunk);
    joined_keeper_.reset();
    return joined;
  }

  // Hands the lines taken so far to the converter.
  void FlushLines() {
    StopIfInterrupted();
    const std::string_view lines(batch_.get(), batch_size_);
    batch_size_ = 0;
    if (!converter_.ReadLines(lines)) Refuse();
  }

  // The header is called for once, after the tracks, and goes in front:
  // into the room kept for it, so the file is never copied.
  [[nodiscard]] bool WriteHeader(std::string_view chunk) override {
    parts_.front().own.replace(0, header_size_, chunk);
    header_size_ = chunk.size();
    return true;
  }

  // A track joined whole is kept where it is; one this converter made is
  // copied, as its next track takes the chunk's place.
  [[nodiscard]] bool AppendTrack(std::string_view chunk) override {
    if (joined_keeper_) {
      parts_.push_back({{}, chunk, std::move(joined_keeper_)});
      return true;
    }
    if (parts_.back().keeper) parts_.emplace_back();
    std::string& bytes = parts_.back().own;
    if (!room_made_ && bytes.size() + chunk.size() > kSmallFile) MakeRoom(bytes);
    bytes.append(chunk);
    return true;
  }

  // REQUIRES: FlushLines() has been called after the last line.
  PieceMidi Finish() {
    if (!converter_.Finish()) throw RunTimeError(kRefused, converter_.error().text);
    PieceMidi midi;
    midi.parts = std::move(parts_);
    midi.summary = converter_.summary();
    midi.division = converter_.division();
    return midi;
  }

 private:
  // Enough lines per batch to make the call's cost small, few enough that
  // the batch stays in the first-level cache while it is read.
  static constexpr size_t kBatchRoom = size_t{16} * 1024;
  // The room a batch starts with: most pieces hand over only their few lines
  // that are not notes this way, and a large buffer touched at its start
  // alone pushes what is allocated after it onto a page of its own.
  static constexpr size_t kFirstBatchRoom = size_t{1} * 1024;
  // Up to this size the file grows in steps that cost little, and the
  // scores' sizes are not asked for.
  static constexpr size_t kSmallFile = size_t{64} * 1024;

  // A line with an LF inside, or one ending in CR (the batch would read
  // that CR as part of the line end), is read as the one line it is.
  static bool FitsBatch(std::string_view line_text) {
    return !HasLineFeed(line_text) && (line_text.empty() || line_text.back() != '\r');
  }

  // Eight bytes at a time: for lines of a few dozen bytes, a call of memchr
  // costs more than the search.
  static bool HasLineFeed(std::string_view text) {
    constexpr uint64_t kOnes = 0x0101010101010101;
    constexpr uint64_t kHighBits = 0x8080808080808080;
    const char* next = text.data();
    const char* const end = next + text.size();
    for (; end - next >= 8; next += 8) {
      uint64_t word;
      std::memcpy(&word, next, sizeof word);
      const uint64_t bytes_left = word ^ (kOnes * '\n');  // 0 where a byte is LF
      if (((bytes_left - kOnes) & ~bytes_left & kHighBits) != 0) return true;
    }
    for (; next != end; ++next) {
      if (*next == '\n') return true;
    }
    return false;
  }

  // Once the file outgrows a small one, room is made at once for every
  // track the piece is expected to have: growing a long file step by step
  // would copy it onto fresh pages each time.
  void MakeRoom(std::string& bytes) {
    room_made_ = true;
    bytes.reserve(bytes.size() + ExpectedTrackBytes(piece_));
  }

  // Makes room for `size` more bytes, at most kBatchRoom: grows the batch
  // once to its full room, and hands its lines over where that is not
  // enough.
  void MakeBatchRoom(size_t size) {
    if (batch_room_ < kBatchRoom) {
      std::unique_ptr<char[]> grown = std::make_unique_for_overwrite<char[]>(kBatchRoom);
      std::memcpy(grown.get(), batch_.get(), batch_size_);
      batch_ = std::move(grown);
      batch_room_ = kBatchRoom;
    }
    if (size > batch_room_ - batch_size_) FlushLines();
  }

  void ReadAlone(std::string_view line_text) {
    FlushLines();
    if (!converter_.ReadLine(line_text)) Refuse();
  }

  [[noreturn]] void Refuse() {
    throw EventLineRefused(converter_.error().text, converter_.error().line);
  }

  t2mf::Converter converter_;
  std::unique_ptr<char[]> batch_ = std::make_unique_for_overwrite<char[]>(kFirstBatchRoom);
  size_t batch_room_ = kFirstBatchRoom;
  size_t batch_size_ = 0;
  std::vector<MidiPart> parts_ =
      std::vector<MidiPart>(1, {std::string(t2mf::kHeaderChunkSize, '\0'), {}, nullptr});
  size_t header_size_ = t2mf::kHeaderChunkSize;
  std::shared_ptr<const void> joined_keeper_;  // set while a track is joined whole
  const PiecePlan& piece_;
  bool room_made_ = false;
};

// The event text file kept by --events: each line with CR LF, as the
// dialogue writes it, then on to the converter. Written through the staged
// writer, so the file appears only whole, after the last track; a failed
// write names the file, not the score line.
class KeptEventText : public EventLineSink {
 public:
  // Both must remain live while lines are taken.
  KeptEventText(const std::string& path, EventLineSink& next)
      : path_(path), file_(path), next_(next) {
    if (!file_.Create()) Raise();
  }

  void TakeEventLine(std::string_view line_text) override {
    pending_.append(line_text).append("\r\n");
    if (pending_.size() >= kWriteSize) Flush();
    next_.TakeEventLine(line_text);
  }

  // Writes what is pending and puts the file in place.
  void Commit() {
    Flush();
    if (!file_.Commit()) Raise();
  }
  // Never called: the note lines come as text while the file is kept.
  void TakeNoteEvent(const NoteEventValues& values) override { next_.TakeNoteEvent(values); }

 private:
  static constexpr size_t kWriteSize = size_t{64} * 1024;

  void Flush() {
    if (!file_.Write(pending_)) Raise();
    pending_.clear();
  }

  // In the words of every other output's failure.
  [[noreturn]] void Raise() {
    RunTimeError error(file_.error());
    error.set_location({path_, 0, std::nullopt});
    throw error;
  }

  const std::string& path_;
  output::StagedFile file_;
  EventLineSink& next_;
  std::string pending_;
};

// Takes every event line and keeps none: the second pass after a refusal.
class DiscardedEventLines : public EventLineSink {
 public:
  void TakeEventLine(std::string_view) override { StopIfInterrupted(); }
  void TakeNoteEvent(const NoteEventValues&) override { StopIfInterrupted(); }
};

// Takes every event line and keeps none, but raises the refusal again at
// the event line it names: so it leaves at the score line that made it.
class RefusedLineFinder : public EventLineSink {
 public:
  explicit RefusedLineFinder(const EventLineRefused& refused) : refused_(refused) {}

  void TakeEventLine(std::string_view) override { TakeLine(); }
  void TakeNoteEvent(const NoteEventValues&) override { TakeLine(); }

 private:
  void TakeLine() {
    StopIfInterrupted();
    if (++lines_taken_ == refused_.event_line()) {
      throw EventLineRefused(refused_.detail(), refused_.event_line());
    }
  }

  const EventLineRefused& refused_;
  size_t lines_taken_ = 0;
};

// The echo of the piece on the transcript, when one is asked for. It counts
// the texts it shows (a line that fails shows the first texts of its echo),
// so that a second pass over the same scores can pass over what the first
// one showed and go on from where that one stopped.
class TranscriptEcho : public Echo {
 public:
  // `transcript` may be null (nothing shown); it must outlive this echo.
  TranscriptEcho(Console* transcript, int64_t already_shown)
      : transcript_(transcript), to_pass_over_(already_shown) {}

  void Show(std::span<const ShownText> texts) override {
    if (transcript_ == nullptr) {  // every note line comes here: counting is all
      shown_ += static_cast<int64_t>(texts.size());
      return;
    }
    const size_t passed_over = Take(texts.size());
    if (passed_over < texts.size()) transcript_->Show(texts.subspan(passed_over));
  }

  // The end line's echo leaves its console line open.
  void EndTrack() {
    if (Take(1) == 0) transcript_->EndOpenLine();
  }

  int64_t shown() const { return shown_; }
  // False when nothing is shown, so the texts need not be formed.
  bool shows() const { return transcript_ != nullptr; }

 private:
  // Counts `count` more texts; returns how many of them to pass over (all
  // of them when there is no transcript).
  size_t Take(size_t count) {
    const int64_t first = shown_;
    shown_ += static_cast<int64_t>(count);
    if (transcript_ == nullptr) return count;
    const int64_t left_over = std::max<int64_t>(0, to_pass_over_ - first);
    return static_cast<size_t>(std::min<int64_t>(left_over, static_cast<int64_t>(count)));
  }

  Console* transcript_;
  int64_t to_pass_over_;
  int64_t shown_ = 0;
};

// Runs `open` and names `path` in what it raises.
template <typename Open>
auto AtFile(const std::string& path, Open open) {
  try {
    return open();
  } catch (RunTimeError& error) {
    error.set_location({path, 0, std::nullopt});
    throw;
  }
}

}  // namespace

namespace {

// One pass over the scores of `piece`, its event lines into `sink` (and into
// the kept event text file); raises what the conversion raises.
void ConvertScores(const PiecePlan& piece, float tempo_multiplier, EventLineSink& sink,
                   TranscriptEcho& echo, TrackObserver* notes, bool keep_events = true) {
  std::optional<KeptEventText> kept;
  if (keep_events && !piece.events_path.empty()) kept.emplace(piece.events_path, sink);
  EventText event_text;
  event_text.sink = kept ? static_cast<EventLineSink*>(&*kept) : &sink;
  event_text.note_values = !kept && !echo.shows();
  CarriedNoteState carried;
  TrackSettings settings;
  TrackConverter tracks(carried, event_text, echo, notes);
  for (size_t i = 0; i < piece.tracks.size(); ++i) {
    const TrackJob job = TakeOnTrack(piece, i, tempo_multiplier, settings);
    std::unique_ptr<RecordFile> score =
        AtFile(job.score_path, [&job] { return OpenScore(job.score_path); });
    tracks.ConvertTrack(job, *score, settings);
    echo.EndTrack();
  }
  if (kept) kept->Commit();
}

// The refusal again, raised at the score line that made its event line: the
// piece once more, silent and without the kept event text, up to that line.
RunTimeError LocatedRefusal(const PiecePlan& piece, float tempo_multiplier,
                            const EventLineRefused& refused) {
  RefusedLineFinder finder(refused);
  TranscriptEcho silent(nullptr, 0);
  try {
    ConvertScores(piece, tempo_multiplier, finder, silent, nullptr, false);
  } catch (const EventLineRefused& located) {
    return located;
  }
  return refused;
}

// The piece converted one track after another, `notes` and `split` seeing
// its tracks in order.
PieceMidi ConvertInOrder(const PiecePlan& piece, float tempo_multiplier, Console* transcript,
                         TrackObserver* notes, SplitObserver* split) {
  InMemoryMidi midi(piece);
  TranscriptEcho echo(transcript, 0);
  InOrderWatch watch(split);
  BothObservers observers(notes, &watch);
  // Without notes the watch is called directly: one call less a note line.
  TrackObserver* observer = notes;
  if (split != nullptr && notes != nullptr) observer = &observers;
  if (split != nullptr && notes == nullptr) observer = &watch;
  try {
    ConvertScores(piece, tempo_multiplier, midi, echo, observer);
    watch.Finish();
    midi.FlushLines();
  } catch (const EventLineRefused& refused) {
    watch.Finish();
    RunTimeError located = LocatedRefusal(piece, tempo_multiplier, refused);
    // The rest of the piece, with no converter, as the dialogue would go on
    // writing the event text: a run-time error there is what it reports.
    // The echo goes on where the first pass stopped.
    DiscardedEventLines discarded;
    TranscriptEcho rest(transcript, echo.shown());
    ConvertScores(piece, tempo_multiplier, discarded, rest, nullptr);
    throw located;
  } catch (...) {
    watch.Finish();
    throw;
  }
  return midi.Finish();
}

// The piece with its voices converted side by side, none when it must be
// converted in order: it has one voice, or an event line was refused (the
// warnings then told are those of the lines the conversion in order reads
// before it stops).
std::optional<PieceMidi> ConvertSideBySide(const PiecePlan& piece, float tempo_multiplier,
                                           unsigned voice_threads, SplitObserver* split) {
  InMemoryMidi midi(piece);
  try {
    if (!ConvertVoicesInParallel(piece, tempo_multiplier, voice_threads, midi, split)) {
      return std::nullopt;
    }
    midi.FlushLines();
  } catch (const EventLineRefused&) {
    if (split != nullptr) split->Clear();
    return std::nullopt;
  }
  return midi.Finish();
}

}  // namespace

TrackJob TakeOnTrack(const PiecePlan& piece, size_t index, float tempo_multiplier,
                     TrackSettings& settings) {
  const TrackPlan& track = piece.tracks[index];
  const auto track_number = static_cast<float>(index + 1);
  ApplyTrackAnswers(track_number, track.answers, settings);
  return {track_number, static_cast<float>(piece.tracks.size()), track.name, track.score_path,
          tempo_multiplier};
}

PieceMidi ConvertPiece(const PiecePlan& piece, float tempo_multiplier, Console* transcript,
                       TrackObserver* notes, unsigned voice_threads, SplitObserver* split) {
  // Only a piece that needs no text of its lines and no notes in order
  // may have its voices converted side by side.
  if (voice_threads > 1 && transcript == nullptr && notes == nullptr && piece.events_path.empty()) {
    std::optional<PieceMidi> midi =
        ConvertSideBySide(piece, tempo_multiplier, voice_threads, split);
    if (midi) return std::move(*midi);
  }
  return ConvertInOrder(piece, tempo_multiplier, transcript, notes, split);
}

std::string_view PieceMidi::bytes() const {
  if (parts.size() == 1) return parts.front().view();
  if (joined_.empty()) {
    for (const MidiPart& part : parts) joined_.append(part.view());
  }
  return joined_;
}

std::string WriteMidiFile(const std::string& path, const PieceMidi& midi, bool nothing_there) {
  output::StagedFile file(path);
  if (!(nothing_there ? file.CreateWhereNothingWas() : file.Create())) return file.error();
  for (const MidiPart& part : midi.parts) {
    if (!file.Write(part.view())) return file.error();
  }
  if (!file.Commit()) return file.error();
  return {};
}

}  // namespace mus
