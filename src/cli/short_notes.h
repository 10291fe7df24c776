// Notes that a tempo multiplier above 1 has made shorter than one tick, so
// that they sound as nothing: watched while a piece is converted, and told
// as one located warning for each score, at its first such note.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "driver/track_conversion.h"

namespace mus {

class ShortNoteWatch : public TrackObserver {
 public:
  // `next`, when given, sees every track and note as well and must outlive
  // the watch.
  ShortNoteWatch(float tempo_multiplier, TrackObserver* next)
      : tempo_multiplier_(tempo_multiplier), next_(next) {}

  void TrackStarted(const TrackStart& track) override;
  void NoteConverted(const ConvertedNote& note) override;

  // "mus: PATH:LINE: warning: ...\n" for each score with a short note.
  std::string Warnings() const;

 private:
  struct ShortNotes {
    std::string score_path;
    int64_t first_line = 0;
    size_t count = 0;
  };

  float tempo_multiplier_;
  TrackObserver* next_;
  std::vector<ShortNotes> scores_;  // one for each track, in piece order
};

}  // namespace mus
