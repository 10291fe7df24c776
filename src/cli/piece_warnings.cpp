/*
 * Watches each track for two kinds of warning at once and merges the results into the piece's own.
 * WatchTrack gives a track a fresh pair of watches, the conversion feeds them, and Join adds what
 * they found to score_warnings_ and short_notes_. Until Join nothing reaches the piece, so tracks
 * can be watched apart and joined afterwards.
 */
#include "cli/piece_warnings.h"

namespace mus {

namespace {

// Both watches of one track.
class PieceTrackWatch final : public TrackWatch {
 public:
  PieceTrackWatch(std::unique_ptr<TrackWarnings> score_warnings,
                  std::optional<ShortNoteWatch> short_notes)
      : score_warnings_(std::move(score_warnings)), short_notes_(std::move(short_notes)) {}

  void TrackStarted(const TrackStart& track) override {
    score_warnings_->TrackStarted(track);
    if (short_notes_) short_notes_->TrackStarted(track);
  }
  void NoteConverted(const ConvertedNote& note) override {
    score_warnings_->NoteConverted(note);
    if (short_notes_) short_notes_->NoteConverted(note);
  }
  // Only the score warnings need a track's end, to compare it with the first voice's; the
  // short-note watch is not told.
  void TrackEnded(int64_t end_line, float end_time) override {
    score_warnings_->TrackEnded(end_line, end_time);
  }
  std::optional<float> LastOctave() const override { return score_warnings_->LastOctave(); }

  const TrackWarnings& score_warnings() const { return *score_warnings_; }
  const std::optional<ShortNoteWatch>& short_notes() const { return short_notes_; }

 private:
  std::unique_ptr<TrackWarnings> score_warnings_;
  std::optional<ShortNoteWatch> short_notes_;
};

}  // namespace

PieceWarnings::PieceWarnings(std::vector<bool> explicit_channel, bool length_codes,
                             float tempo_multiplier)
    : tempo_multiplier_(tempo_multiplier),
      score_warnings_(std::move(explicit_channel), length_codes) {
  // Whether short_notes_ holds a value is the one switch for short-note warnings: WatchTrack, Join
  // and Clear test it rather than the multiplier. At exactly 1 it stays empty.
  if (tempo_multiplier > 1) short_notes_.emplace(tempo_multiplier, nullptr);
}

std::unique_ptr<TrackWatch> PieceWarnings::WatchTrack(float previous_octave) const {
  std::optional<ShortNoteWatch> short_notes;
  if (short_notes_) short_notes.emplace(tempo_multiplier_, nullptr);
  return std::make_unique<PieceTrackWatch>(score_warnings_.WatchTrack(previous_octave),
                                           std::move(short_notes));
}

// The cast is unchecked, so `track` must come from WatchTrack of this class.
void PieceWarnings::Join(const TrackWatch& track) {
  const auto& watch = static_cast<const PieceTrackWatch&>(track);
  score_warnings_.Join(watch.score_warnings());
  if (short_notes_ && watch.short_notes()) short_notes_->Join(*watch.short_notes());
}

void PieceWarnings::Clear() {
  score_warnings_.Clear();
  if (short_notes_) short_notes_->Clear();
}

}  // namespace mus
