// A reader of Standard MIDI Files of its own, sharing no code with t2mf, for
// checking what t2mf writes: chunks, delta times, running status, meta events.
#pragma once

#include <string>
#include <string_view>

namespace smf_check {

// What is wrong first with `file` as a Standard MIDI File: an MThd chunk of
// length 6, then exactly as many MTrk chunks as it says and nothing after
// them; every event whole and inside its chunk, each track ending with
// FF 2F 00 right at its end. Empty when nothing is wrong.
std::string FindProblem(std::string_view file);

}  // namespace smf_check
