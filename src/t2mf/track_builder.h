// Collects the events of one track as they are read and puts them in writing
// order: by time, stable for equal times, hanging notes closed, end of track.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace t2mf {

// One event of a track: its absolute time and where its bytes lie in the
// track's byte store.
struct TrackEvent {
  uint32_t time;
  size_t offset;
  size_t size;
};

// Holds one track at a time; Start() reuses the memory of the last one.
class TrackBuilder {
 public:
  // Forgets the previous track.
  void Start();

  // Adds an event at absolute `time`; `bytes` is one whole MIDI event.
  // Inline, since it runs for every event of the text.
  void AddEvent(uint32_t time, std::string_view bytes) {
    in_time_order_ = in_time_order_ && time >= last_time_;
    last_time_ = time;
    events_.push_back({time, bytes_.size(), bytes.size()});
    bytes_.append(bytes);
  }

  // Records the time of the track's Meta TrkEnd.
  void SetEndTime(uint32_t time) { end_time_ = time; }

  // Sorts the events by time, keeping the order of equal times, then adds a
  // note off (velocity 0) at the end for every note still sounding, by
  // channel and note, and the end of track. The end is the later of the
  // Meta TrkEnd time and the last event.
  void Finish();

  // After Finish(): the events in writing order, over the byte store.
  const std::vector<TrackEvent>& events() const { return events_; }
  std::string_view bytes() const { return bytes_; }
  uint32_t end_time() const { return end_time_; }

 private:
  void CloseSoundingNotes();

  std::vector<TrackEvent> events_;
  std::string bytes_;
  uint32_t end_time_ = 0;
  uint32_t last_time_ = 0;
  bool in_time_order_ = true;
};

}  // namespace t2mf
