// The key signature of a piece: read from a --key text or inferred from the
// pitches, and how a pitch is spelled against it.
// Requires nothing; pitch classes are MIDI note numbers modulo 12.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

#include "notation/pitch_spelling.h"

namespace mus::notation {

struct Key {
  int fifths = 0;  // -7 (seven flats) to 7 (seven sharps)
  bool minor = false;

  bool operator==(const Key&) const = default;
};

// "G", "Bb", "F#", "e", "c#", "eb" (lower case is minor) or a number of
// fifths "0", "-3", "+2"; no key for any other text.
std::optional<Key> ParseKey(std::string_view text);

// How long each pitch class sounds, in any one unit.
using PitchClassTime = std::array<int64_t, 12>;

// The major key whose scale covers the most note time; a tie goes to the
// key with fewer sharps or flats, then to sharps.
Key InferKey(const PitchClassTime& time);

// The alteration the key signature gives `step` (A to G): -1, 0 or 1.
int KeyAlter(const Key& key, char step);

// `pitch` on the letter the key's scale gives its sound, when its sound is
// in the scale; otherwise as it was written.
SpelledPitch SpellInKey(const SpelledPitch& pitch, const Key& key);

}  // namespace mus::notation
