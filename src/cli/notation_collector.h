// The notation model of one piece, filled in while the piece is converted:
// the header and part data as each track starts, a score item for each note
// line. Requires the tracks in piece order, each started before its notes.
#pragma once

#include <string>

#include "driver/track_conversion.h"
#include "notation/notation_model.h"

namespace mus {

class NotationCollector : public TrackObserver {
 public:
  // `title` and `key` as the options give them; empty: the title from the
  // first score's prelude, the key inferred. `key` must read as a key.
  NotationCollector(std::string title, const std::string& key);

  void TrackStarted(const TrackStart& track) override;
  void NoteConverted(const ConvertedNote& note) override;

  // What the notation cannot be written from, empty when it can: a note
  // unit or division that is no positive whole number of ticks.
  const std::string& unusable() const { return unusable_; }
  const notation::Piece& piece() const { return piece_; }

 private:
  notation::Piece piece_;
  std::string unusable_;
  std::string title_;
};

}  // namespace mus
