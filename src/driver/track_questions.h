// The dialogue's four questions of a track, asked before each score file is
// converted; the answers take effect through the track settings' rules.
#pragma once

#include <string>
#include <vector>

#include "console/console.h"
#include "driver/track_settings.h"

namespace mus {

// Shows the banner of `track_number` (naming slot `track_number` of `names`,
// numbered from 1) and asks the four questions, changing `settings`.
void AskTrackSettings(float track_number, const std::vector<std::string>& names,
                      TrackSettings& settings, Console& console);

}  // namespace mus
