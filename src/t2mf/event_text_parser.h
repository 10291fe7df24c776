// Reads one line of event text: the file header, a track start or close, or
// a timed event, turned into the bytes of its MIDI event.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace t2mf {

// The largest event time: the largest variable-length quantity.
inline constexpr uint32_t kMaxEventTime = 0x0FFFFFFF;

enum class LineKind {
  kHeader,        // MFile format tracks division
  kTrackStart,    // MTrk
  kTrackClose,    // TrkEnd
  kEvent,         // time + an event form; its bytes were appended
  kTrackEndMeta,  // time Meta TrkEnd; nothing appended
};

struct FileHeader {
  uint16_t format = 0;
  // As written; a count above UINT32_MAX comes out as UINT32_MAX, which
  // differs from any number of tracks a file can hold all the same.
  uint32_t tracks = 0;
  uint16_t division = 0;
};

struct ParsedLine {
  LineKind kind = LineKind::kHeader;
  FileHeader header;  // for kHeader
  uint32_t time = 0;  // for kEvent and kTrackEndMeta
};

// Parses `line`, which has no line end and holds at least one field, the
// general way: every form, every message. For kEvent appends the MIDI event
// to `event_bytes`: a channel event as its status and data bytes, a meta
// event as FF, type, length, data. On failure returns false, leaves
// `event_bytes` as it was and stores in `error` what is wrong, quoting the
// offending field (or the line when a field is missing) with Quoted().
// ScanChannelEventLine() reads the lines it takes the same, only faster.
[[nodiscard]] bool ParseLine(std::string_view line, ParsedLine& parsed, std::string& event_bytes,
                             std::string& error);

}  // namespace t2mf
