/*
 * Works out three independent things from a whole piece: the factor for its ticks, its key and its
 * tempo text. NotationScale gathers one common factor over the items of all parts, and PieceKey
 * adds up sounding time per pitch class for InferKey. ChooseTempo needs only the exact tempo and
 * the length in quarters.
 */
#include "notation/piece_analysis.h"

#include <charconv>
#include <cmath>
#include <numeric>

#include "notation/measure_layout.h"
#include "notation/pitch_spelling.h"

namespace mus::notation {
namespace {

constexpr int64_t kMostDivisions = 1000000;
constexpr long double kTempoTolerance = 0.001L;  // seconds over the whole piece

int UnitOf(const Part& part, const Piece& piece) {
  return part.note_unit != 0 ? part.note_unit : piece.divisions;
}

// The factor that makes `item`'s written value whole, 0 when none does.
int64_t ItemScale(const ScoreItem& item, int unit) {
  // No written value to make whole; 1 leaves the common multiple unchanged and keeps zero out of
  // the division.
  if (item.length_code <= 0) return 1;
  // The length is unit * 4 / code, half as much again with a dot; both sides are doubled to stay
  // whole. Code 64 at unit 120 gives 960 / 128 with gcd 64, so the factor is 2.
  const int64_t numerator = int64_t{unit} * 4 * (item.dotted ? 3 : 2);
  const int64_t denominator = int64_t{item.length_code} * 2;
  return denominator / std::gcd(numerator, denominator);
}

// At most three decimals, without trailing zeros: "7.5", "28.235".
std::string ShortDecimal(long double value) {
  char text[64];
  auto result = std::to_chars(text, text + sizeof(text), static_cast<double>(value),
                              std::chars_format::fixed, 3);
  std::string shown(text, result.ptr);
  // Stops at the decimal point at the latest, so "120.000" becomes "120." and then "120", keeping
  // the zero of 120.
  shown.erase(shown.find_last_not_of('0') + 1);
  if (shown.ends_with('.')) shown.pop_back();
  return shown;
}

void WarnOfRounding(const Part& part, const ScoreItem& item, int unit,
                    const WarningReporter& report) {
  // Calling an empty std::function would throw.
  if (!report) return;
  const long double written =
      static_cast<long double>(unit) * 4 * (item.dotted ? 1.5L : 1.0L) / item.length_code;
  report(Warning{part.score_file, item.line_number,
                 "length code " + std::to_string(item.length_code) + (item.dotted ? "." : "") +
                     " lasts " + ShortDecimal(written) + " ticks at note unit " +
                     std::to_string(unit) +
                     "; the MIDI file rounds it to whole ticks, the notation keeps the "
                     "written value"});
}

}  // namespace

int NotationScale(const Piece& piece, const WarningReporter& report) {
  int64_t scale = 1;
  bool warned = false;
  for (const Part& part : piece.parts) {
    const int unit = UnitOf(part, piece);
    for (const ScoreItem& item : part.items) {
      if (item.ticks <= 0) continue;
      const int64_t wanted = std::lcm(scale, ItemScale(item, unit));
      // A factor that is too large is dropped and the scale stays as it was; later items can still
      // raise it.
      if (wanted < kMostDivisions / piece.divisions) scale = wanted;
      const std::optional<int64_t> exact = WrittenTicks(item, unit, static_cast<int>(scale));
      // Both sides are in scaled ticks. A 64th at unit 120 and scale 2 lasts 15, which no whole
      // number of MIDI ticks times 2 can equal.
      if (!warned && exact && *exact != item.ticks * scale) {
        WarnOfRounding(part, item, unit, report);
        warned = true;
      }
    }
  }
  return static_cast<int>(scale);
}

Key PieceKey(const Piece& piece) {
  if (piece.key) return *piece.key;
  PitchClassTime time{};
  for (const Part& part : piece.parts) {
    for (const ScoreItem& item : part.items) {
      if (item.kind != ItemKind::kNote || item.ticks <= 0) continue;
      std::optional<SpelledPitch> pitch =
          SpellPitch(item.letter, item.accidentals, item.octave_number);
      if (!pitch) continue;
      // The remainder of a negative number is negative in C++, so 12 is added to keep the index in
      // 0 to 11.
      time[static_cast<size_t>(((MidiNoteNumber(*pitch) % 12) + 12) % 12)] += item.ticks;
    }
  }
  return InferKey(time);
}

TempoText ChooseTempo(float exact, long double quarters) {
  TempoText tempo;
  // At least 1, since the drift below divides by it.
  tempo.per_minute = std::max(1L, std::lround(exact));
  const long double round = static_cast<long double>(tempo.per_minute);
  // The difference in playing time, in seconds. For 100 quarters at 120.5, shown as 121, it is
  // about 0.2, so the exact tempo is written.
  const long double drift = std::fabs(quarters * 60 / round - quarters * 60 / exact);
  if (drift <= kTempoTolerance) {
    tempo.sound = std::to_string(tempo.per_minute);
  } else {
    char text[64];
    // Without a precision this gives the shortest digits that read back as the same float, and
    // fixed rules out an exponent.
    auto result = std::to_chars(text, text + sizeof(text), exact, std::chars_format::fixed);
    tempo.sound = std::string(text, result.ptr);
  }
  return tempo;
}

}  // namespace mus::notation
