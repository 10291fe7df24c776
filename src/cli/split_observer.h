// Observers of a piece whose tracks may be watched apart, each by a watch
// of its own on the thread that converts it, and joined in track order, so
// that they tell what watching the tracks in order tells.
#pragma once

#include <memory>
#include <optional>

#include "driver/track_conversion.h"

namespace mus {

// One track's watch.
class TrackWatch : public TrackObserver {
 public:
  // The octave of the track's last note line, none when it has none.
  virtual std::optional<float> LastOctave() const = 0;
};

class SplitObserver {
 public:
  virtual ~SplitObserver() = default;
  // A watch of one track, after a note line of `previous_octave` (which a
  // tie into the track continues; 0 before the first note line). The
  // observer must outlive it.
  virtual std::unique_ptr<TrackWatch> WatchTrack(float previous_octave) const = 0;
  // Takes what the watch of the piece's next track has seen.
  virtual void Join(const TrackWatch& track) = 0;
  // Forgets every track: the piece is watched again from its start.
  virtual void Clear() = 0;
};

// The tracks converted in order, each given a watch of `split` as it starts
// and joined when the next starts or Finish() is called.
class InOrderWatch final : public TrackObserver {
 public:
  // `split` may be null (nothing watched); it must outlive this watch.
  explicit InOrderWatch(SplitObserver* split) : split_(split) {}

  void TrackStarted(const TrackStart& track) override {
    Finish();
    if (split_ == nullptr) return;
    current_ = split_->WatchTrack(previous_octave_);
    current_->TrackStarted(track);
  }
  void NoteConverted(const ConvertedNote& note) override {
    if (current_) current_->NoteConverted(note);
  }
  void TrackEnded(int64_t end_line, float end_time) override {
    if (current_) current_->TrackEnded(end_line, end_time);
  }

  // Joins the track watched last, once its conversion ended or failed.
  void Finish() {
    if (!current_) return;
    split_->Join(*current_);
    previous_octave_ = current_->LastOctave().value_or(previous_octave_);
    current_.reset();
  }

 private:
  SplitObserver* split_;
  std::unique_ptr<TrackWatch> current_;
  float previous_octave_ = 0;
};

}  // namespace mus
