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

  console.ShowText("ENTER CHANNEL NUMBER <", false);
  console.ShowNumber(track_number, false);
  console.ShowText("> ", false);
  std::string channel = console.AskText("");
  settings.channel_text = channel.empty() ? NumberText(track_number) : channel;

  console.ShowText("INSTRUMENT NUMBER <", false);
  console.ShowText(settings.program_text, false);
  console.ShowText("> ", false);
  std::string program = console.AskText("");
  if (!program.empty()) settings.program_text = program;

  console.ShowText("OCTAVE + OR - # <", false);
  console.ShowNumber(settings.octave_shift, false);
  console.ShowText("> ", false);
  std::string octave = console.AskText("");
  if (!octave.empty()) settings.octave_shift = Store(TextToNumber(octave));

  console.ShowText("VOLUME FOR TRACK <", false);
  console.ShowNumber(settings.track_volume, false);
  console.ShowText("> ", false);
  std::string volume = console.AskText("");
  if (!volume.empty()) settings.track_volume = Store(TextToNumber(volume));

  console.ShowText("", true);
}

void ApplyVolumeRule(TrackSettings& settings) {
  if (settings.track_volume == 0) settings.track_volume = 100;
}

}  // namespace mus
