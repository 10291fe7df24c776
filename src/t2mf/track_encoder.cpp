/*
 * Writes a track straight into a growing buffer that keeps eight bytes free in front for the chunk
 * header. The first event that steps back in time makes the encoder decode what it has written
 * into a TrackBuilder, and from then on all events of that track go there. Finish() completes
 * whichever of the two holds the track, and chunk() returns a view of it.
 */
#include "t2mf/track_encoder.h"

#include <algorithm>
#include <cstdlib>
#include <limits>
#include <new>

#include "t2mf/smf_writer.h"

namespace t2mf {
namespace {

constexpr size_t kFirstCapacity = size_t{1} << 16;
constexpr char kEndOfTrack[] = {'\xFF', 0x2F, 0x00};
constexpr uint8_t kMetaStatus = 0xFF;

// Writes `value` at `out` as four bytes, most significant first.
void PutLength(uint32_t value, char* out) {
  for (int i = 0; i < 4; ++i) {
    out[i] = static_cast<char>((value >> (8 * (3 - i))) & 0xFF);
  }
}

}  // namespace

// Keeps the buffer and its capacity for the next track; size_ starts past the header, which
// Finish() fills in once the length is known.
void TrackEncoder::Start() {
  size_ = kChunkHeaderSize;
  last_time_ = 0;
  end_time_ = 0;
  running_status_ = 0;
  std::fill(std::begin(sounding_), std::end(sounding_), false);
  sorting_ = false;
}

void TrackEncoder::Grow(size_t more) {
  // Doubling keeps the number of reallocations low, and size_ + more covers a single event larger
  // than that.
  const size_t capacity = std::max({capacity_ * 2, size_ + more, kFirstCapacity});
  // realloc() moves the pages of a large chunk rather than copying them,
  // and leaves the new bytes as they come, so untouched pages stay unmapped.
  void* data = std::realloc(data_.get(), capacity);
  if (data == nullptr) {
    // A failed realloc() leaves the old block alive, and data_ still owns it.
    throw std::bad_alloc();
  }
  // realloc() has already taken over the old block, so it must be released without being freed;
  // reset() alone would free it a second time.
  static_cast<void>(data_.release());
  data_.reset(static_cast<char*>(data));
  capacity_ = capacity;
}

void TrackEncoder::AddOutOfOrder(uint32_t time, std::string_view bytes) {
  if (!sorting_) {
    // The earlier events go first, so that the stable sort keeps them ahead of later ones at equal
    // times.
    MoveWrittenEventsToSorter();
    sorting_ = true;
  }
  sorter_.AddEvent(time, bytes);
}

void TrackEncoder::MoveWrittenEventsToSorter() {
  sorter_.Start();
  if (data_ == nullptr) {
    return;
  }
  std::string_view written(data_.get() + kChunkHeaderSize, size_ - kChunkHeaderSize);
  uint32_t time = 0;
  char running_status = 0;
  std::string event;
  while (!written.empty()) {
    uint32_t delta = 0;
    // What this encoder wrote always reads back.
    if (!ReadVarLen(written, delta)) {
      break;
    }
    time += delta;
    event.clear();
    if (static_cast<uint8_t>(written[0]) == kMetaStatus) {
      // Skips the status and the type byte to reach the length.
      std::string_view length_bytes = written.substr(2);
      uint32_t length = 0;
      if (!ReadVarLen(length_bytes, length)) {
        break;
      }
      // Counts status, type, length field and data: for FF 06 01 6D one byte is left after the
      // length field, so 4 - 1 + 1 = 4.
      const size_t size = written.size() - length_bytes.size() + length;
      event.assign(written.substr(0, size));
      written.remove_prefix(size);
      running_status = 0;
    } else {
      // A byte below 0x80 is data of an event whose status was left out; the last status is put
      // back, as the sorter takes whole events.
      if (static_cast<uint8_t>(written[0]) >= 0x80) {
        running_status = written[0];
        written.remove_prefix(1);
      }
      const uint8_t kind = static_cast<uint8_t>(running_status) & 0xF0;
      // Program changes (0xC0) and channel pressure (0xD0) carry one data byte, other channel
      // events two.
      const size_t data_size = kind == 0xC0 || kind == 0xD0 ? 1 : 2;
      event.push_back(running_status);
      event.append(written.substr(0, data_size));
      written.remove_prefix(data_size);
    }
    sorter_.AddEvent(time, event);
  }
}

bool TrackEncoder::Finish() {
  if (sorting_) {
    sorter_.SetEndTime(end_time_);
    sorter_.Finish();
    end_time_ = sorter_.end_time();
    sorted_chunk_.clear();
    return AppendTrackChunk(sorter_.events(), sorter_.bytes(), sorted_chunk_);
  }
  // With the end no earlier than the last event, the AddEvent() calls below never step back in
  // time and so stay in this buffer.
  end_time_ = std::max(end_time_, last_time_);
  for (size_t key = 0; key < std::size(sounding_); ++key) {
    if (sounding_[key]) {
      const char note_off[] = {static_cast<char>(kNoteOff | (key / 128)),
                               static_cast<char>(key % 128), 0};
      AddEvent(end_time_, std::string_view(note_off, sizeof(note_off)));
    }
  }
  AddEvent(end_time_, std::string_view(kEndOfTrack, sizeof(kEndOfTrack)));
  const size_t length = size_ - kChunkHeaderSize;
  if (length > std::numeric_limits<uint32_t>::max()) {
    return false;
  }
  // The end of track just added guarantees that the buffer exists, even for a track without
  // events.
  std::memcpy(data_.get(), "MTrk", 4);
  PutLength(static_cast<uint32_t>(length), data_.get() + 4);
  return true;
}

// The view points into the encoder's own memory, so use it before the next track is added.
std::string_view TrackEncoder::chunk() const {
  return sorting_ ? std::string_view(sorted_chunk_) : std::string_view(data_.get(), size_);
}

}  // namespace t2mf
