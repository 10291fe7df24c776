// Reads the lines that make up nearly all of an event text, a time and a
// channel event such as "480 On ch=1 note=C5 vol=100", in a single pass over
// their bytes.
#pragma once

#include <cstdint>
#include <string_view>

#include "t2mf/channel_forms.h"

namespace t2mf {

// Takes the line that starts at `line` when it is a valid time and channel
// event with its fields in the order of its form, ended by LF or CR LF, and
// stores them in `time` and `event`, the same as ParseLine() finds. Returns
// the byte after the LF. Returns nullptr, storing nothing, for every other
// line, faulty or not; ParseLine() reads those the general way, which finds
// the messages. It finds the line end itself, reading a few bytes ahead at
// once, but never at or past `end`. REQUIRES: an LF in [line, end).
[[nodiscard]] const char* ScanChannelEventAt(const char* line, const char* end, uint32_t& time,
                                             ChannelEvent& event);

// ScanChannelEventAt() without its first try, the note on in the form mus
// writes: for a caller that has just tried that form itself.
[[nodiscard]] const char* ScanChannelEventAnyFormAt(const char* line, const char* end,
                                                    uint32_t& time, ChannelEvent& event);

// The same for `line` without its line end (a CR at its end is no line end).
[[nodiscard]] bool ScanChannelEventLine(std::string_view line, uint32_t& time, ChannelEvent& event);

}  // namespace t2mf
