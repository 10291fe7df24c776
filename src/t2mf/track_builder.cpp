/*
 * Gathers a track's events in arrival order and, in Finish(), sorts them only if some time stepped
 * back, then appends the closing events.
 */
#include "t2mf/track_builder.h"

#include <algorithm>
#include <bitset>

namespace t2mf {
namespace {

constexpr uint8_t kNoteOff = 0x80;
constexpr uint8_t kNoteOn = 0x90;

}  // namespace

void TrackBuilder::Start() {
  events_.clear();
  bytes_.clear();
  end_time_ = 0;
  last_time_ = 0;
  in_time_order_ = true;
}

void TrackBuilder::Finish() {
  if (!in_time_order_) {
    std::stable_sort(events_.begin(), events_.end(),
                     [](const TrackEvent& a, const TrackEvent& b) { return a.time < b.time; });
  }
  if (!events_.empty()) {
    end_time_ = std::max(end_time_, events_.back().time);
  }
  // Must follow the sort, as the last event in time decides whether a note sounds, and precede the
  // end of track, which has to come last.
  CloseSoundingNotes();
  AddEvent(end_time_, std::string_view("\xFF\x2F\x00", 3));
}

void TrackBuilder::CloseSoundingNotes() {
  std::bitset<size_t{16} * 128> sounding;
  for (const TrackEvent& event : events_) {
    const auto* data = reinterpret_cast<const uint8_t*>(bytes_.data() + event.offset);
    const uint8_t kind = data[0] & 0xF0;
    if (kind == kNoteOn || kind == kNoteOff) {
      sounding[(data[0] & 0x0F) * 128 + data[1]] = kind == kNoteOn && data[2] > 0;
    }
  }
  for (size_t key = 0; key < sounding.size(); ++key) {
    if (sounding[key]) {
      // The index is channel * 128 + note: 454 is 3 * 128 + 70, giving the bytes 83 46 00.
      const char note_off[] = {static_cast<char>(kNoteOff | (key / 128)),
                               static_cast<char>(key % 128), 0};
      AddEvent(end_time_, std::string_view(note_off, sizeof(note_off)));
    }
  }
}

}  // namespace t2mf
