// The four settings of a track, as data: asked before each score file is
// converted in the dialogue (track_questions.h), or given as options:
// channel (default: the track number), program, octave shift and volume;
// the last three carry over as defaults into the next track.
#pragma once

#include <string>

namespace mus {

struct TrackSettings {
  std::string channel_text;
  std::string program_text = "0";
  float octave_shift = 0;
  float track_volume = 100;
};

// The four answers of a track as texts, empty for "keep the default". The
// dialogue reads them from the console, the command line takes them from
// its options; both apply them through ApplyTrackAnswers.
struct TrackAnswers {
  std::string channel;
  std::string program;
  std::string octave_shift;
  std::string volume;
};

// Each sets its setting from one answer ("" keeps the default, and the
// channel's default is the track number).
void ApplyChannel(float track_number, const std::string& answer, TrackSettings& settings);
void ApplyProgram(const std::string& answer, TrackSettings& settings);
void ApplyOctaveShift(const std::string& answer, TrackSettings& settings);
void ApplyVolume(const std::string& answer, TrackSettings& settings);

// Sets `settings` from the answers of track `track_number`, as the dialogue
// does with what is typed.
void ApplyTrackAnswers(float track_number, const TrackAnswers& answers, TrackSettings& settings);

// A track volume of exactly 0 becomes 100, for the track and the next default.
void ApplyVolumeRule(TrackSettings& settings);

}  // namespace mus
