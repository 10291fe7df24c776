// The voice tracks of one piece converted on several threads and handed to
// the MIDI converter in their order, byte for byte as one pass would hand
// them. Requires the track converter and its OpenStart account.
#pragma once

#include "cli/job_plan.h"
#include "eventtext/event_line_writer.h"

namespace mus {

// Converts every track of `piece` on up to `threads` threads, each but the
// first from a fresh start state, then hands their event lines to `sink` in
// order, note lines as values where plain; what the carried state changes
// at a track's start (a tie into it, a held note-off written into it) is
// put right on the way. Returns false, having handed nothing to `sink`,
// when the piece has one track or a track failed on its own thread: the
// caller then converts the piece in order, which finds that failure where
// it belongs. Raises what `sink` raises.
[[nodiscard]] bool ConvertVoicesInParallel(const PiecePlan& piece, float tempo_multiplier,
                                           unsigned threads, EventLineSink& sink);

}  // namespace mus
