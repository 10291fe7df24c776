// The voice tracks of one piece converted on several threads and handed to
// the MIDI converter in their order, byte for byte as one pass would hand
// them. Requires the track converter and its OpenStart account.
#pragma once

#include <string_view>

#include "cli/job_plan.h"
#include "eventtext/event_line_writer.h"
#include "t2mf/converter.h"

namespace mus {

// Where the voices go: event lines one by one, or a voice track that a
// converter of its own has made whole.
class VoiceSink : public EventLineSink {
 public:
  // Takes the track that `track` made into `chunk`, as the lines it read
  // would have been taken (t2mf::Converter::JoinTrack); false when they
  // must come as lines instead.
  [[nodiscard]] virtual bool TakeConvertedTrack(const t2mf::Converter& track,
                                                std::string_view chunk) = 0;
};

// Converts every track of `piece` on up to `threads` threads, each but the
// first from a fresh start state, then hands them to `sink` in order, the
// tracks after the first made whole where they can be, else as event
// lines, note lines as values where plain; what the carried state changes
// at a track's start (a tie into it, a held note-off written into it) is
// put right on the way. Returns false, having handed nothing to `sink`,
// when the piece has one track or a track failed on its own thread: the
// caller then converts the piece in order, which finds that failure where
// it belongs. Raises what `sink` raises.
[[nodiscard]] bool ConvertVoicesInParallel(const PiecePlan& piece, float tempo_multiplier,
                                           unsigned threads, VoiceSink& sink);

}  // namespace mus
