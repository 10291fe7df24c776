// Reads the lines that make up nearly all of an event text, a time and a
// channel event such as "480 On ch=1 note=C5 vol=100", in a single pass over
// their bytes.
#pragma once

#include <cstdint>
#include <string_view>

#include "t2mf/channel_forms.h"

namespace t2mf {

// Takes `line` when it is a valid time and channel event with its fields in
// the order of its form, and stores them in `time` and `event`, the same as
// ParseLine() finds. Returns false, storing nothing, for every other line,
// faulty or not; ParseLine() reads those the general way, which finds the
// messages.
[[nodiscard]] bool ScanChannelEventLine(std::string_view line, uint32_t& time, ChannelEvent& event);

}  // namespace t2mf
