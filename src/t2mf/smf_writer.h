// Encodes Standard MIDI File chunks: the MThd header and MTrk tracks with
// delta times as variable-length quantities and running status.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "t2mf/track_builder.h"

namespace t2mf {

// The size of the MThd chunk, which opens every file.
inline constexpr size_t kHeaderChunkSize = 14;

// Appends the MThd chunk.
void AppendHeaderChunk(uint16_t format, uint16_t tracks, uint16_t division, std::string& out);

// Appends an MTrk chunk holding `events`, whose bytes lie in `bytes`.
// REQUIRES: the events are in time order and each is one whole MIDI event.
// Returns false, appending nothing, when the chunk would be longer than its
// 32-bit length field can say.
[[nodiscard]] bool AppendTrackChunk(const std::vector<TrackEvent>& events, std::string_view bytes,
                                    std::string& out);

}  // namespace t2mf
