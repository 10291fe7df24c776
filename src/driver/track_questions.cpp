#include "driver/track_questions.h"

#include "runtime/number.h"
#include "runtime/number_text.h"

namespace mus {

void AskTrackSettings(float track_number, const std::vector<std::string>& names,
                      TrackSettings& settings, Console& console) {
  for (int i = 0; i < 3; ++i) console.ShowText("", true);
  console.ShowText("CONVERTING ", false);
  console.ShowText(names[ToWholeNumber16(track_number) - 1], false);
  console.ShowText("   TRACK ", false);
  console.ShowNumber(track_number, true);

  // Each answer takes effect right after its question, as a failing number
  // text must stop the run before the next question.
  std::string channel = console.AskWithDefault("ENTER CHANNEL NUMBER <", ShownNumber(track_number));
  ApplyChannel(track_number, channel, settings);
  ApplyProgram(console.AskWithDefault("INSTRUMENT NUMBER <", settings.program_text), settings);
  std::string octave =
      console.AskWithDefault("OCTAVE + OR - # <", ShownNumber(settings.octave_shift));
  ApplyOctaveShift(octave, settings);
  std::string volume =
      console.AskWithDefault("VOLUME FOR TRACK <", ShownNumber(settings.track_volume));
  ApplyVolume(volume, settings);

  console.ShowText("", true);
}

}  // namespace mus
