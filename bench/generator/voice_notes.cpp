// The random choices behind a voice: line kinds, lengths, dots, octaves
// and pitches, kept within what mus reads as intended.
#include "generator/voice_notes.h"

#include <array>
#include <string_view>

#include "generator/pitch.h"

namespace bench {

namespace {

constexpr uint32_t kTiePercent = 40;
constexpr uint32_t kRestPercent = 10;
constexpr uint32_t kLegatoPercent = 30;
constexpr uint32_t kDotPercent = 15;

// Length codes weighted so a voice of 62,500 lines stays far below the
// 7-digit event time limit: about 83 ticks a line on average.
constexpr std::array<int, 20> kLengthCodes = {2, 4, 4, 4, 4,  4,  4,  8,  8,  8,
                                              8, 8, 8, 8, 16, 16, 16, 16, 16, 32};
constexpr std::array<int, 3> kRestCodes = {4, 8, 16};
constexpr int kLowestOctaveDigit = 3;
constexpr uint32_t kOctaveDigits = 3;

// A dot only where the dotted length stays a whole number of ticks.
void DrawLength(ScoreNote& note, SeededRandom& random) {
  note.length_code = kLengthCodes[random.Below(kLengthCodes.size())];
  note.dotted = note.length_code < 32 && random.Percent(kDotPercent);
}

ScoreNote Rest(SeededRandom& random) {
  ScoreNote rest;
  rest.kind = LineKind::kRest;
  rest.length_code = kRestCodes[random.Below(kRestCodes.size())];
  rest.pitch = "A";
  return rest;
}

// A tie: the same pitch and octave as the legato note before it.
ScoreNote Tie(const ScoreNote& previous, bool last, SeededRandom& random) {
  ScoreNote note = previous;
  note.kind = (last || random.Percent(50)) ? LineKind::kNote : LineKind::kLegato;
  note.tied = true;
  DrawLength(note, random);
  return note;
}

// A new note whose pitch text differs from `avoided` (empty: any pitch).
ScoreNote FreshNote(LineKind kind, std::string_view avoided, SeededRandom& random) {
  ScoreNote note;
  note.kind = kind;
  do {
    note.pitch = kPitchTexts[random.Below(kPitchTexts.size())];
  } while (note.pitch == avoided);
  note.octave_digit = kLowestOctaveDigit + static_cast<int>(random.Below(kOctaveDigits));
  DrawLength(note, random);
  return note;
}

LineKind DrawKind(bool last, bool rest_allowed, SeededRandom& random) {
  uint32_t draw = random.Below(100);
  if (draw < kRestPercent && rest_allowed) return LineKind::kRest;
  if (draw < kRestPercent + kLegatoPercent && !last) return LineKind::kLegato;
  return LineKind::kNote;
}

// A rest reads as pitch "A", so after a legato A a rest would be a tie.
ScoreNote NextNote(const ScoreNote* previous, bool last, SeededRandom& random) {
  bool after_legato = previous != nullptr && previous->kind == LineKind::kLegato;
  if (after_legato && (last || random.Percent(kTiePercent))) return Tie(*previous, last, random);
  std::string_view avoided = after_legato ? std::string_view(previous->pitch) : std::string_view();
  LineKind kind = DrawKind(last, avoided != "A", random);
  if (kind == LineKind::kRest) return Rest(random);
  return FreshNote(kind, avoided, random);
}

}  // namespace

std::vector<ScoreNote> GenerateVoice(size_t count, SeededRandom& random) {
  std::vector<ScoreNote> notes;
  notes.reserve(count);
  for (size_t i = 0; i < count; ++i) {
    notes.push_back(NextNote(notes.empty() ? nullptr : &notes.back(), i + 1 == count, random));
  }
  return notes;
}

}  // namespace bench
