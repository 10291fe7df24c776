// What the sound tests read sound files with: Debian's ffprobe, sox and
// ffmpeg's EBU R 128 meter, and a wait for a file to appear in a folder.
// Requires those programs on PATH (scripts/install-deps installs them).
#pragma once

#include <map>
#include <string>

#include "support/sound_tools.h"

namespace sound_test {

using test_support::SoxStat;
using test_support::Which;

// The General MIDI SoundFont that scripts/install-deps installs.
inline const std::string kSoundFont = "/usr/share/sounds/sf2/TimGM6mb.sf2";

// The first audio stream's fields (codec_name, sample_rate, channels,
// duration) and the format's (format_name), as ffprobe reads them.
std::map<std::string, std::string> Probe(const std::string& path);

struct Loudness {
  double integrated_lufs = 0;
  double true_peak_db = 0;
};
// ffmpeg's ebur128 filter's summary of the file.
Loudness MeasureLoudness(const std::string& path);

// Waits until an entry whose name contains `part` is created in `folder`
// (watched with inotify, so no timer decides); false after `limit_seconds`.
bool AwaitEntry(const std::string& folder, const std::string& part, int limit_seconds);

}  // namespace sound_test
