#include "driver/track_settings.h"

#include "runtime/number.h"
#include "runtime/number_text.h"
#include "runtime/text_to_number.h"

namespace mus {

void AskTrackSettings(float track_number, const std::vector<std::string>& names,
                      TrackSettings& settings, Console& console) {
  for (int i = 0; i < 3; ++i) console.ShowText("", true);
  console.ShowText("CONVERTING ", false);
  console.ShowText(names[ToWholeNumber16(track_number) - 1], false);
  console.ShowText("   TRACK ", false);
  console.ShowNumber(track_number, true);

  std::string channel = console.AskWithDefault("ENTER CHANNEL NUMBER <", ShownNumber(track_number));
  settings.channel_text = channel.empty() ? NumberText(track_number) : channel;

  std::string program = console.AskWithDefault("INSTRUMENT NUMBER <", settings.program_text);
  if (!program.empty()) settings.program_text = program;

  std::string octave =
      console.AskWithDefault("OCTAVE + OR - # <", ShownNumber(settings.octave_shift));
  if (!octave.empty()) settings.octave_shift = Store(TextToNumber(octave));

  std::string volume =
      console.AskWithDefault("VOLUME FOR TRACK <", ShownNumber(settings.track_volume));
  if (!volume.empty()) settings.track_volume = Store(TextToNumber(volume));

  console.ShowText("", true);
}

void ApplyVolumeRule(TrackSettings& settings) {
  if (settings.track_volume == 0) settings.track_volume = 100;
}

}  // namespace mus
