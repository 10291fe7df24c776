// The voice tracks of one piece converted on several threads and handed to
// the MIDI converter in their order, byte for byte as one pass would hand
// them. Requires the track converter and its OpenStart account.
#pragma once

#include <bit>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string_view>

#include "cli/job_plan.h"
#include "cli/split_observer.h"
#include "eventtext/event_line_writer.h"
#include "t2mf/converter.h"

namespace mus {

// The channel event that the note line of `values` states. Formed as one
// word and stored whole: built byte by byte, the encoder's one read of its
// bytes would wait for the separate stores to reach the cache.
inline t2mf::ChannelEvent NoteChannelEvent(const NoteEventValues& values) {
  const uint32_t word = uint32_t{values.status} | uint32_t{values.key} << 8 |
                        uint32_t{values.velocity} << 16 | uint32_t{3} << 24;
  t2mf::ChannelEvent event;
  static_assert(sizeof event == sizeof word && std::endian::native == std::endian::little);
  std::memcpy(&event, &word, sizeof event);
  return event;
}

// Where the voices go: event lines one by one, or a voice track that a
// converter of its own has made whole.
class VoiceSink : public EventLineSink {
 public:
  // Takes the track that `track` made into `chunk`, as the lines it read
  // would have been taken (t2mf::Converter::JoinTrack); false when they
  // must come as lines instead. `keeper` keeps the chunk's bytes alive for
  // as long as the sink holds on to it.
  [[nodiscard]] virtual bool TakeConvertedTrack(const t2mf::Converter& track,
                                                std::string_view chunk,
                                                std::shared_ptr<const void> keeper) = 0;
};

// Converts the tracks of `piece` on up to `threads` threads and hands them
// to `sink` in order, as the conversion in order would: the first track
// straight into `sink`, the others each from a fresh start by a converter
// of its own, joined whole (VoiceSink::TakeConvertedTrack); a track whose
// real start changes its first note line (a tie into it, a held note-off
// written before it) is converted again from there, one the sink will not
// take whole comes as lines, and from a track that failed on its own
// thread on the tracks are converted in order. `split`, when given, gets a
// watch of each track and the watches joined in track order: those of the
// tracks up to where the conversion stopped. Returns false, having handed
// nothing to `sink` nor joined anything into `split`, when the piece has
// one track, `threads` is 1, or a track's settings fail: the caller then
// converts it in order. Raises what the conversion in order raises, though
// a refused event line may come up at another line: the caller then
// converts the piece in order to learn which it is.
[[nodiscard]] bool ConvertVoicesInParallel(const PiecePlan& piece, float tempo_multiplier,
                                           unsigned threads, VoiceSink& sink,
                                           SplitObserver* split = nullptr);

}  // namespace mus
