/*
 * Turns the events of a conversion into a notation::Piece. The first track to start sets the
 * values common to the piece, each start appends a part, and each note goes to the last part, so a
 * track's notes must arrive before the next track starts. A bad unit, division or duration does
 * not stop the collecting: the first reason found stays in unusable_ for the caller to ask for.
 */
#include "cli/notation_collector.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "notation/piece_title.h"
#include "runtime/number_text.h"

namespace mus {

namespace {

// The header track's tempo, which the event text always writes.
constexpr int64_t kHeaderTempo = 999999;
// Durations beyond this are no tick count a MIDI file could hold.
constexpr float kLongestTicks = 1e15f;

// NaN fails the first comparison and is refused. 1.5 is in range, but its floor is 1, so it is
// refused too.
bool IsPositiveWhole(float value) {
  return value >= 1 && value <= static_cast<float>(INT_MAX) && std::floor(value) == value;
}

// A number text the command line has checked ("01", "40"); 0 if it is none.
int WholeOf(const std::string& text) {
  // stoi throws both for text that begins with no number, the empty one included, and for a number
  // too large for an int.
  try {
    return std::stoi(text);
  } catch (const std::exception&) {
    return 0;
  }
}

}  // namespace

NotationCollector::NotationCollector(std::string title, const std::string& key)
    : title_(std::move(title)) {
  piece_.key = notation::ParseKey(key);
}

void NotationCollector::TrackStarted(const TrackStart& track) {
  const float unit = track.note_unit.unit;
  if (!IsPositiveWhole(unit) && unusable_.empty()) {
    unusable_ = "the note unit " + track.note_unit.text + " is no positive number of ticks";
  }
  // No part yet means that this is the first track; later tracks leave these values alone.
  if (piece_.parts.empty()) {
    if (!IsPositiveWhole(track.header.division) && unusable_.empty()) {
      unusable_ = "the division " + track.header.division_text + " is no positive number of ticks";
    }
    piece_.divisions = IsPositiveWhole(unit) ? static_cast<int>(unit) : 0;
    piece_.midi_division =
        IsPositiveWhole(track.header.division) ? static_cast<int>(track.header.division) : 0;
    piece_.time_signature = track.header.time_signature_text;
    piece_.bar_length = track.header.bar_length;
    piece_.microseconds_per_midi_quarter = kHeaderTempo;
    piece_.first_score = track.job.score_path;
    notation::PieceTitleText title = notation::PieceTitle(title_, track.job.score_path);
    piece_.title = std::move(title.title);
    piece_.subtitle = std::move(title.subtitle);
  }
  notation::Part part;
  part.name = track.job.name;
  part.channel = WholeOf(track.settings.channel_text);
  part.program = WholeOf(track.settings.program_text);
  // A program of 0 and an empty text both count as not given.
  part.program_given = part.program != 0;
  part.volume = static_cast<int>(track.settings.track_volume);
  // 0 stands for the piece's own unit. If the first track has 96, divisions is 96 and its part
  // gets 0; a later track with 48 gets 48.
  const bool own_unit = IsPositiveWhole(unit) && static_cast<int>(unit) != piece_.divisions;
  part.note_unit = own_unit ? static_cast<int>(unit) : 0;
  part.score_file = track.job.score_path;
  piece_.parts.push_back(std::move(part));
}

void NotationCollector::NoteConverted(const ConvertedNote& note) {
  // A note before any track has no part to go to and is dropped.
  if (piece_.parts.empty()) return;
  std::vector<notation::ScoreItem>& items = piece_.parts.back().items;
  // A tie is told on the note it continues; the notation marks the note before.
  if (note.tie && !items.empty()) items.back().ties_to_next = true;
  const NoteKind kind = note.fields.note_kind;
  notation::ScoreItem item;
  item.kind = kind == NoteKind::kLegato || kind == NoteKind::kNote ? notation::ItemKind::kNote
                                                                   : notation::ItemKind::kRest;
  const float code = note.fields.length_code;
  // The range is tested before the cast, because converting a float that does not fit an int is
  // undefined; NaN fails the test and gives 0.
  item.length_code = code >= 0 && code <= 1e6f ? static_cast<int>(code) : 0;
  item.dotted = note.fields.dot_factor != 1;
  // The first character is the letter and the rest the accidentals; a note line without a pitch
  // gets '?'.
  item.letter = note.pitch_text.empty() ? '?' : note.pitch_text.front();
  if (!note.pitch_text.empty()) item.accidentals = std::string(note.pitch_text.substr(1));
  item.octave_number =
      std::fabs(note.octave_number) < 1e6f ? static_cast<int>(note.octave_number) : 0;
  // NaN fails this test as well and so makes the piece unusable; a duration that passes is rounded
  // to the nearest tick.
  if (std::fabs(note.duration) < kLongestTicks) {
    item.ticks = std::llround(note.duration);
  } else if (unusable_.empty()) {
    unusable_ = "a duration of " + NumberText(note.duration) + " ticks";
  }
  item.legato = kind == NoteKind::kLegato;
  // Clamped first, then cut to a whole number: 130 gives 127, 99.9 gives 99.
  item.velocity = static_cast<int>(std::clamp(note.fields.note_velocity, 0.0f, 127.0f));
  item.line_number = static_cast<int>(note.score_line);
  items.push_back(std::move(item));
}

}  // namespace mus
