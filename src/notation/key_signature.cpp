#include "notation/key_signature.h"

#include <charconv>
#include <cstdlib>

namespace mus::notation {
namespace {

constexpr std::string_view kSharpOrder = "FCGDAEB";
constexpr std::string_view kSteps = "CDEFGAB";
constexpr int kStepClasses[] = {0, 2, 4, 5, 7, 9, 11};

int PositiveModulo(int value, int modulus) { return ((value % modulus) + modulus) % modulus; }

// The tonic of the major key with `fifths`, as a pitch class.
int MajorTonic(int fifths) { return PositiveModulo(7 * fifths, 12); }

bool InMajorScale(int pitch_class, int fifths) {
  const int degree = PositiveModulo(pitch_class - MajorTonic(fifths), 12);
  for (int step_class : kStepClasses) {
    if (step_class == degree) return true;
  }
  return false;
}

// The fifths of the major key on `letter` with `alter`, if it has at most
// seven sharps or flats.
std::optional<int> MajorFifths(char letter, int alter) {
  // C G D A E B F# ... : each letter's plain major key.
  constexpr int kLetterFifths[] = {0, 2, 4, -1, 1, 3, 5};  // C D E F G A B
  const size_t index = kSteps.find(letter);
  if (index == std::string_view::npos) return std::nullopt;
  const int fifths = kLetterFifths[index] + 7 * alter;
  if (fifths < -7 || fifths > 7) return std::nullopt;
  return fifths;
}

std::optional<Key> ParseFifths(std::string_view text) {
  if (text.starts_with('+')) text.remove_prefix(1);
  int fifths = 0;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), fifths);
  if (error != std::errc() || end != text.data() + text.size() || fifths < -7 || fifths > 7) {
    return std::nullopt;
  }
  return Key{fifths, false};
}

}  // namespace

std::optional<Key> ParseKey(std::string_view text) {
  if (text.empty()) return std::nullopt;
  if (text.front() == '-' || text.front() == '+' || (text.front() >= '0' && text.front() <= '9')) {
    return ParseFifths(text);
  }
  const char first = text.front();
  const bool minor = first >= 'a' && first <= 'g';
  const char letter = minor ? static_cast<char>(first - 'a' + 'A') : first;
  int alter = 0;
  std::string_view rest = text.substr(1);
  if (rest == "#") alter = 1;
  if (rest == "b") alter = -1;
  if (!rest.empty() && alter == 0) return std::nullopt;
  // A minor key has the signature of the major key a minor third above.
  std::optional<int> fifths = MajorFifths(letter, alter);
  if (!fifths) return std::nullopt;
  const int signature = minor ? *fifths - 3 : *fifths;
  if (signature < -7 || signature > 7) return std::nullopt;
  return Key{signature, minor};
}

Key InferKey(const PitchClassTime& time) {
  Key best;
  int64_t best_time = -1;
  for (int fifths : {0, 1, -1, 2, -2, 3, -3, 4, -4, 5, -5, 6, -6, 7, -7}) {
    int64_t covered = 0;
    for (int pitch_class = 0; pitch_class < 12; ++pitch_class) {
      if (InMajorScale(pitch_class, fifths)) covered += time[pitch_class];
    }
    if (covered > best_time) {
      best = Key{fifths, false};
      best_time = covered;
    }
  }
  return best;
}

int KeyAlter(const Key& key, char step) {
  const size_t place = kSharpOrder.find(step);
  if (place == std::string_view::npos) return 0;
  const int index = static_cast<int>(place);
  if (key.fifths > 0 && index < key.fifths) return 1;
  if (key.fifths < 0 && index >= 7 + key.fifths) return -1;
  return 0;
}

SpelledPitch SpellInKey(const SpelledPitch& pitch, const Key& key) {
  const int sound = MidiNoteNumber(pitch);
  const int pitch_class = PositiveModulo(sound, 12);
  const int major_fifths = key.fifths;
  if (!InMajorScale(pitch_class, major_fifths)) return pitch;
  for (char step : kSteps) {
    SpelledPitch candidate = pitch;
    candidate.step = step;
    candidate.alter = KeyAlter(key, step);
    // The octave of the letter is the one that puts it nearest the sound.
    for (int octave = pitch.octave - 1; octave <= pitch.octave + 1; ++octave) {
      candidate.octave = octave;
      if (MidiNoteNumber(candidate) == sound) return candidate;
    }
  }
  return pitch;
}

}  // namespace mus::notation
