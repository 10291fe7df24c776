#include "notation/pitch_spelling.h"

#include <cctype>
#include <iterator>
#include <string_view>

namespace mus::notation {
namespace {

constexpr std::string_view kSteps = "CDEFGAB";
constexpr int kPitchClasses[] = {0, 2, 4, 5, 7, 9, 11};

// Only letters of kSteps reach here; the bound keeps the optimiser from
// seeing an index past the table on the path where find fails.
int PitchClass(char step) {
  const size_t index = kSteps.find(step);
  return index < std::size(kPitchClasses) ? kPitchClasses[index] : 0;
}

int Alteration(std::string_view accidentals) {
  int alter = 0;
  for (char accidental : accidentals) {
    if (accidental == '#' || accidental == '+') ++alter;
    if (accidental == '-' || accidental == 'b') --alter;
  }
  return alter;
}

// Moves the pitch to the next letter up or down, keeping its sound.
void MoveLetter(SpelledPitch& pitch, int direction) {
  const int sound = MidiNoteNumber(pitch);
  size_t index = kSteps.find(pitch.step);
  if (direction > 0) {
    if (index == kSteps.size() - 1) ++pitch.octave;
    pitch.step = kSteps[(index + 1) % kSteps.size()];
  } else {
    if (index == 0) --pitch.octave;
    pitch.step = kSteps[(index + kSteps.size() - 1) % kSteps.size()];
  }
  pitch.alter = 0;
  pitch.alter = sound - MidiNoteNumber(pitch);
}

}  // namespace

std::optional<SpelledPitch> SpellPitch(char letter, std::string_view accidentals,
                                       int octave_number) {
  const char step = static_cast<char>(std::toupper(static_cast<unsigned char>(letter)));
  if (kSteps.find(step) == std::string_view::npos || step == '\0') return std::nullopt;
  SpelledPitch pitch{step, Alteration(accidentals), octave_number - 1, false};
  while (pitch.alter > 2 || pitch.alter < -2) {
    MoveLetter(pitch, pitch.alter > 0 ? 1 : -1);
    pitch.respelled = true;
  }
  return pitch;
}

int MidiNoteNumber(const SpelledPitch& pitch) {
  return 12 * (pitch.octave + 1) + PitchClass(pitch.step) + pitch.alter;
}

std::string PitchName(const SpelledPitch& pitch) {
  std::string name(1, pitch.step);
  for (int up = 0; up < pitch.alter; ++up) name += '#';
  for (int down = 0; down > pitch.alter; --down) name += 'b';
  return name + std::to_string(pitch.octave);
}

}  // namespace mus::notation
