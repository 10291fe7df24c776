/*
 * Turns a track's answer texts into its settings; a number text that fails to convert throws
 * before its assignment, so that setting keeps its old value.
 */
#include "driver/track_settings.h"

#include "runtime/number.h"
#include "runtime/number_text.h"
#include "runtime/text_to_number.h"

namespace mus {

void ApplyChannel(float track_number, const std::string& answer, TrackSettings& settings) {
  // Unlike the other settings, an empty answer here replaces what the previous track left.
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

void ApplyTrackAnswers(float track_number, const TrackAnswers& answers, TrackSettings& settings) {
  // Applied one by one: if the octave text fails, the channel and program are already changed.
  ApplyChannel(track_number, answers.channel, settings);
  ApplyProgram(answers.program, settings);
  ApplyOctaveShift(answers.octave_shift, settings);
  ApplyVolume(answers.volume, settings);
}

void ApplyVolumeRule(TrackSettings& settings) {
  if (settings.track_volume == 0) settings.track_volume = 100;
}

}  // namespace mus
