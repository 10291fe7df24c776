/*
 * Counts, for each track, the sounding notes that convert to less than one tick while the tempo
 * multiplier is above 1, and keeps the line of the first. Every track and note goes on to the next
 * observer, counted or not. Warnings may be asked for once the conversion has filled the counts.
 */
#include "cli/short_notes.h"

#include "runtime/number_text.h"

namespace mus {

void ShortNoteWatch::TrackStarted(const TrackStart& track) {
  scores_.push_back({track.job.score_path, 0, 0});
  if (next_ != nullptr) next_->TrackStarted(track);
}

void ShortNoteWatch::NoteConverted(const ConvertedNote& note) {
  const NoteKind kind = note.fields.note_kind;
  const bool sounds = kind == NoteKind::kNote || kind == NoteKind::kLegato;
  // A multiplier of 1 or less shortens nothing: short notes are the score's own.
  if (sounds && tempo_multiplier_ > 1 && note.duration < 1 && !scores_.empty()) {
    ShortNotes& score = scores_.back();
    // The count is tested before it is raised: the first short note finds 0 and sets the line,
    // later ones only add to the count.
    if (score.count++ == 0) score.first_line = note.score_line;
  }
  if (next_ != nullptr) next_->NoteConverted(note);
}

std::string ShortNoteWatch::Warnings() const {
  std::string warnings;
  for (const ShortNotes& score : scores_) {
    if (score.count == 0) continue;
    warnings += "mus: " + score.score_path + ":" + std::to_string(score.first_line) +
                ": warning: the tempo multiplier " + NumberText(tempo_multiplier_) +
                " makes this note shorter than one tick (" + std::to_string(score.count) +
                (score.count == 1 ? " such note" : " such notes") + " in this score)\n";
  }
  return warnings;
}

}  // namespace mus
