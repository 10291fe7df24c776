#include "t2mf/smf_writer.h"

#include <algorithm>
#include <limits>

#include "t2mf/var_len.h"

namespace t2mf {
namespace {

constexpr size_t kChunkHeaderSize = 8;

// Writes the low `size` bytes of `value` at `out`, most significant first.
void PutBigEndian(uint32_t value, int size, char* out) {
  for (int i = 0; i < size; ++i) {
    out[i] = static_cast<char>((value >> (8 * (size - 1 - i))) & 0xFF);
  }
}

void AppendBigEndian(uint32_t value, int size, std::string& out) {
  char bytes[4];
  PutBigEndian(value, size, bytes);
  out.append(bytes, static_cast<size_t>(size));
}

// The most bytes `events` can take in a chunk: each event's own and the
// longest delta time.
size_t MaxEventsSize(const std::vector<TrackEvent>& events) {
  size_t size = 0;
  for (const TrackEvent& event : events) {
    size += kMaxVarLenSize + event.size;
  }
  return size;
}

// Writes `events` with their delta times at `out`, leaving out repeated
// status bytes, and returns the end of what it wrote.
char* PutTrackEvents(const std::vector<TrackEvent>& events, std::string_view bytes, char* out) {
  uint32_t previous_time = 0;
  char running_status = 0;
  for (const TrackEvent& event : events) {
    // Deltas never exceed the largest event time, so they always encode.
    out = PutVarLen(event.time - previous_time, out);
    previous_time = event.time;
    const char* data = bytes.data() + event.offset;
    const char* data_end = data + event.size;
    const char status = data[0];
    const bool channel_event = static_cast<uint8_t>(status) < 0xF0;
    if (channel_event && status == running_status) {
      ++data;
    }
    // Meta events cancel running status for the reader.
    running_status = channel_event ? status : char{0};
    out = std::copy(data, data_end, out);
  }
  return out;
}

}  // namespace

void AppendHeaderChunk(uint16_t format, uint16_t tracks, uint16_t division, std::string& out) {
  out.append("MThd");
  AppendBigEndian(6, 4, out);
  AppendBigEndian(format, 2, out);
  AppendBigEndian(tracks, 2, out);
  AppendBigEndian(division, 2, out);
}

bool AppendTrackChunk(const std::vector<TrackEvent>& events, std::string_view bytes,
                      std::string& out) {
  const size_t chunk_start = out.size();
  // One resize for the whole chunk; what the deltas leave unused is cut off.
  out.resize(chunk_start + kChunkHeaderSize + MaxEventsSize(events));
  char* body = out.data() + chunk_start + kChunkHeaderSize;
  const auto length = static_cast<size_t>(PutTrackEvents(events, bytes, body) - body);
  if (length > std::numeric_limits<uint32_t>::max()) {
    out.resize(chunk_start);
    return false;
  }
  char* chunk = out.data() + chunk_start;
  std::copy_n("MTrk", 4, chunk);
  PutBigEndian(static_cast<uint32_t>(length), 4, chunk + 4);
  out.resize(chunk_start + kChunkHeaderSize + length);
  return true;
}

}  // namespace t2mf
