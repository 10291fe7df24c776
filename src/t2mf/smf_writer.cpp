#include "t2mf/smf_writer.h"

#include <limits>

#include "t2mf/var_len.h"

namespace t2mf {
namespace {

void AppendBigEndian(uint32_t value, int size, std::string* out) {
  for (int shift = 8 * (size - 1); shift >= 0; shift -= 8) {
    out->push_back(static_cast<char>((value >> shift) & 0xFF));
  }
}

// Appends `events` with their delta times, leaving out repeated status bytes.
void AppendTrackEvents(const std::vector<TrackEvent>& events, std::string_view bytes,
                       std::string* out) {
  uint32_t previous_time = 0;
  char running_status = 0;
  for (const TrackEvent& event : events) {
    // Deltas never exceed the largest event time, so they always encode.
    (void)AppendVarLen(event.time - previous_time, out);
    previous_time = event.time;
    std::string_view data = bytes.substr(event.offset, event.size);
    const char status = data[0];
    const bool channel_event = static_cast<uint8_t>(status) < 0xF0;
    if (channel_event && status == running_status) {
      data.remove_prefix(1);
    }
    // Meta events cancel running status for the reader.
    running_status = channel_event ? status : 0;
    out->append(data);
  }
}

}  // namespace

void AppendHeaderChunk(uint16_t format, uint16_t tracks, uint16_t division, std::string* out) {
  out->append("MThd");
  AppendBigEndian(6, 4, out);
  AppendBigEndian(format, 2, out);
  AppendBigEndian(tracks, 2, out);
  AppendBigEndian(division, 2, out);
}

bool AppendTrackChunk(const std::vector<TrackEvent>& events, std::string_view bytes,
                      std::string* out) {
  const size_t chunk_start = out->size();
  out->append("MTrk");
  AppendBigEndian(0, 4, out);
  AppendTrackEvents(events, bytes, out);
  const size_t length = out->size() - chunk_start - 8;
  if (length > std::numeric_limits<uint32_t>::max()) {
    out->resize(chunk_start);
    return false;
  }
  std::string length_field;
  AppendBigEndian(static_cast<uint32_t>(length), 4, &length_field);
  out->replace(chunk_start + 4, 4, length_field);
  return true;
}

}  // namespace t2mf
