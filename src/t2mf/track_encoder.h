// Encodes one track's events straight into its MTrk chunk as they are read,
// tracking the sounding notes on the way; a track that steps back in time is
// handed to TrackBuilder, which sorts it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>

#include "t2mf/channel_forms.h"
#include "t2mf/track_builder.h"
#include "t2mf/var_len.h"

namespace t2mf {

// Holds one track at a time; Start() reuses the memory of the last one. The
// chunk is the same, byte for byte, that TrackBuilder and AppendTrackChunk()
// make of the same events.
class TrackEncoder {
 public:
  TrackEncoder() = default;
  TrackEncoder(const TrackEncoder&) = delete;
  TrackEncoder& operator=(const TrackEncoder&) = delete;

  // Forgets the previous track.
  void Start();

  // Adds an event at absolute `time`; `bytes` is one whole MIDI event.
  // Inline, since it runs for every event of the text.
  void AddEvent(uint32_t time, std::string_view bytes) {
    if (time < last_time_ || sorting_) {
      AddOutOfOrder(time, bytes);
      return;
    }
    Reserve(kMaxVarLenSize + bytes.size());
    char* out = PutVarLen(time - last_time_, data_.get() + size_);
    last_time_ = time;
    const char status = bytes[0];
    const bool channel_event = static_cast<uint8_t>(status) < 0xF0;
    const size_t skipped = channel_event && status == running_status_ ? 1 : 0;
    // Meta events cancel running status for the reader.
    running_status_ = channel_event ? status : char{0};
    std::memcpy(out, bytes.data() + skipped, bytes.size() - skipped);
    size_ = static_cast<size_t>(out - data_.get()) + bytes.size() - skipped;
    if (channel_event) {
      TrackNote(bytes);
    }
  }

  // AddEvent() for a channel event, which makes up most tracks: its bytes
  // are moved as one fixed-size piece.
  void AddChannelEvent(uint32_t time, const ChannelEvent& event) {
    if (time < last_time_ || sorting_) {
      AddOutOfOrder(time, event.view());
      return;
    }
    Reserve(kChannelEventRoom);
    char* const data = data_.get();
    size_ = static_cast<size_t>(
        PutChannelEvent(time - last_time_, event, running_status_, data + size_) - data);
    last_time_ = time;
    running_status_ = event.bytes[0];
    TrackNote(event.view());
  }

  // Writes a run of note ons of one status straight into the chunk, as
  // AddChannelEvent() would add each, with the state of the track in
  // registers: Add() for each, then EndNoteOns().
  class NoteOnWriter {
   public:
    // Adds the note on of `key` and `velocity` at `time`. Returns false,
    // adding nothing, when it steps back in time or the room is used up;
    // AddChannelEvent() then takes it. REQUIRES: key, velocity <= 127.
    [[gnu::always_inline]] bool Add(uint32_t time, uint32_t key, uint32_t velocity) {
      if (time < last_time_ || out_ > last_start_) {
        return false;
      }
      out_ = PutVarLen(time - last_time_, out_);
      const auto data = static_cast<uint16_t>(key | velocity << 8);
      std::memcpy(out_, &data, sizeof(data));
      out_ += sizeof(data);
      last_time_ = time;
      sounding_[key] = velocity != 0;
      return true;
    }

   private:
    friend class TrackEncoder;
    char* out_ = nullptr;
    const char* last_start_ = nullptr;
    uint32_t last_time_ = 0;
    bool* sounding_ = nullptr;
  };

  // Starts a run of note ons of `status` after a channel event of that
  // status, as the running status lets them go without it. Returns false
  // when the track is not written as it comes, or the last event had
  // another status.
  [[nodiscard]] bool StartNoteOns(char status, NoteOnWriter& writer) {
    if (sorting_ || running_status_ != status || data_ == nullptr) {
      return false;
    }
    writer.out_ = data_.get() + size_;
    writer.last_start_ = data_.get() + capacity_ - kChannelEventRoom;
    writer.last_time_ = last_time_;
    writer.sounding_ = sounding_ + size_t{static_cast<uint8_t>(status) & 0x0Fu} * 128;
    return true;
  }

  // Keeps what `writer` wrote since StartNoteOns().
  void EndNoteOns(const NoteOnWriter& writer) {
    size_ = static_cast<size_t>(writer.out_ - data_.get());
    last_time_ = writer.last_time_;
  }

  // Records the time of the track's Meta TrkEnd.
  void SetEndTime(uint32_t time) { end_time_ = time; }

  // Ends the track as TrackBuilder::Finish() does: note offs for the notes
  // still sounding, then the end of track at the later of the Meta TrkEnd
  // time and the last event. Returns false when the chunk would be longer
  // than its 32-bit length field can say.
  [[nodiscard]] bool Finish();

  // After Finish(): the whole MTrk chunk, and the time of its end.
  std::string_view chunk() const;
  uint32_t end_time() const { return end_time_; }

 private:
  static constexpr size_t kChunkHeaderSize = 8;
  static constexpr uint8_t kNoteOff = 0x80;
  static constexpr uint8_t kNoteOn = 0x90;

  // The room a channel event takes while it is written: the delta time and
  // the event, whose bytes go as one word of four.
  static constexpr size_t kChannelEventRoom = kMaxVarLenSize + 4;

  // Writes `event` at `out` after its delta time, without its status when
  // that is `running_status`, and returns the end of what it wrote.
  // REQUIRES: kChannelEventRoom bytes of room at `out`.
  static char* PutChannelEvent(uint32_t delta, const ChannelEvent& event, char running_status,
                               char* out) {
    out = PutVarLen(delta, out);
    const bool skipped = event.bytes[0] == running_status;
    uint32_t bytes = 0;
    std::memcpy(&bytes, event.bytes, sizeof(event.bytes));
    bytes >>= 8 * static_cast<unsigned>(skipped);
    std::memcpy(out, &bytes, sizeof(bytes));
    return out + event.size - (skipped ? 1 : 0);
  }

  // Makes room for `more` bytes after the written ones.
  void Reserve(size_t more) {
    if (size_ + more > capacity_) {
      Grow(more);
    }
  }
  void Grow(size_t more);

  // Notes which key of which channel sounds after a note on or note off.
  void TrackNote(std::string_view bytes) {
    const auto status = static_cast<uint8_t>(bytes[0]);
    const uint8_t kind = status & 0xF0;
    if (kind == kNoteOn || kind == kNoteOff) {
      sounding_[(status & 0x0F) * 128 + static_cast<uint8_t>(bytes[1])] =
          kind == kNoteOn && bytes[2] != 0;
    }
  }

  // The first event that steps back in time: hands the track to `sorter_`.
  void AddOutOfOrder(uint32_t time, std::string_view bytes);
  // Decodes the events written so far into `sorter_`.
  void MoveWrittenEventsToSorter();

  // Frees what realloc() gave.
  struct FreeMemory {
    void operator()(char* memory) const { std::free(memory); }
  };

  // The chunk being written, its header left for Finish(). Never zeroed, so
  // a page is touched only once it holds events.
  std::unique_ptr<char, FreeMemory> data_;
  size_t size_ = kChunkHeaderSize;
  size_t capacity_ = 0;
  uint32_t last_time_ = 0;
  uint32_t end_time_ = 0;
  char running_status_ = 0;
  bool sounding_[16 * 128] = {};
  // A track out of time order, and its chunk once finished.
  bool sorting_ = false;
  TrackBuilder sorter_;
  std::string sorted_chunk_;
};

}  // namespace t2mf
