#include "driver/track_settings.h"

#include "runtime/number.h"
#include "runtime/number_text.h"
#include "runtime/text_to_number.h"

namespace mus {

namespace {

void ApplyChannel(float track_number, const std::string& answer, TrackSettings& settings) {
  settings.channel_text = answer.empty() ? NumberText(track_number) : answer;
}

void ApplyProgram(const std::string& answer, TrackSettings& settings) {
  if (!answer.empty()) settings.program_text = answer;
}

void ApplyOctaveShift(const std::string& answer, TrackSettings& settings) {
  if (!answer.empty()) settings.octave_shift = Store(TextToNumber(answer));
}

void ApplyVolume(const std::string& answer, TrackSettings& settings) {
  if (!answer.empty()) settings.track_volume = Store(TextToNumber(answer));
}

}  // namespace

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

void ApplyTrackAnswers(float track_number, const TrackAnswers& answers, TrackSettings& settings) {
  ApplyChannel(track_number, answers.channel, settings);
  ApplyProgram(answers.program, settings);
  ApplyOctaveShift(answers.octave_shift, settings);
  ApplyVolume(answers.volume, settings);
}

void ApplyVolumeRule(TrackSettings& settings) {
  if (settings.track_volume == 0) settings.track_volume = 100;
}

}  // namespace mus
