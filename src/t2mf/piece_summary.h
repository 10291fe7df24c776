// Tallies what the summary line reports: tracks, notes, and the playing time
// through the tempo map of all tracks, read the way players read format 1.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace t2mf {

class PieceSummary {
 public:
  // Looks at one MIDI event at absolute `time`: counts note ons with a
  // velocity above 0 and keeps tempo changes. Inline, since it runs for
  // every event of the text.
  void CountEvent(uint32_t time, std::string_view bytes) {
    if (IsNote(bytes)) {
      ++notes_;
    } else if (static_cast<uint8_t>(bytes[0]) == 0xFF) {
      CountMetaEvent(time, bytes);
    }
  }

  // True for the events that count as notes: note ons with a velocity
  // above 0. REQUIRES: `bytes` is a channel event.
  static bool IsNote(std::string_view bytes) {
    return (static_cast<uint8_t>(bytes[0]) & 0xF0) == 0x90 && static_cast<uint8_t>(bytes[2]) > 0;
  }

  // CountEvent() for a run of channel events at once, which hold `notes`
  // notes.
  void CountNotes(uint64_t notes) { notes_ += notes; }

  // Counts a finished track that ends at `end_time`.
  void CountTrack(uint32_t end_time);

  // Adds what `later` counted, as if its events and tracks came after these.
  void Add(const PieceSummary& later);

  uint32_t tracks() const { return tracks_; }
  uint64_t notes() const { return notes_; }

  // The time from 0 to the latest track end in seconds, rounded to the
  // nearest second (halves up), at 500000 microseconds per quarter note
  // until the first tempo change. REQUIRES: division > 0.
  uint64_t LengthSeconds(uint16_t division) const;

 private:
  // CountEvent() for a meta event: keeps it when it is a tempo change.
  void CountMetaEvent(uint32_t time, std::string_view bytes);

  struct TempoChange {
    uint32_t time;
    uint32_t microseconds_per_quarter;
  };

  std::vector<TempoChange> tempo_changes_;
  uint32_t tracks_ = 0;
  uint64_t notes_ = 0;
  uint32_t latest_end_ = 0;
};

// "1 track", "2 tracks": a count with its noun.
std::string CountOf(uint64_t count, std::string_view noun);

// The line printed after a conversion: "OUT.MID: 2 tracks, 3 notes, 0:01",
// the length as minutes and two-digit seconds.
std::string FormatSummary(std::string_view midi_path, const PieceSummary& summary,
                          uint16_t division);

}  // namespace t2mf
