// The warnings the command-line mode tells of one piece: those of its
// scores and, with a tempo multiplier above 1, of notes made too short,
// gathered track by track in order or with the tracks watched apart.
#pragma once

#include <memory>
#include <optional>
#include <vector>

#include "cli/score_warnings.h"
#include "cli/short_notes.h"
#include "cli/split_observer.h"

namespace mus {

class PieceWarnings : public SplitObserver {
 public:
  // As ScoreWarnings and ShortNoteWatch take them.
  PieceWarnings(std::vector<bool> explicit_channel, bool length_codes, float tempo_multiplier);

  std::unique_ptr<TrackWatch> WatchTrack(float previous_octave) const override;
  void Join(const TrackWatch& track) override;
  void Clear() override;

  const ScoreWarnings& score_warnings() const { return score_warnings_; }
  // The short notes' warning lines, empty when the multiplier shortens none.
  std::string ShortNoteLines() const { return short_notes_ ? short_notes_->Warnings() : ""; }

 private:
  float tempo_multiplier_;
  ScoreWarnings score_warnings_;
  std::optional<ShortNoteWatch> short_notes_;
};

}  // namespace mus
