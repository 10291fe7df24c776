#include "previews/smf_reader.h"

#include <algorithm>
#include <array>
#include <deque>
#include <functional>
#include <queue>
#include <utility>

namespace previews {
namespace {

constexpr uint8_t kMetaTrackName = 0x03;
constexpr uint8_t kMetaEndOfTrack = 0x2F;
constexpr uint8_t kMetaTempo = 0x51;
constexpr uint8_t kMetaTimeSignature = 0x58;

// A note on or off as read, before on and off are paired.
struct NoteEvent {
  uint32_t time;
  uint32_t track;
  uint8_t channel;
  uint8_t key;
  uint8_t velocity;  // 0: a note off
};

// Reads big-endian numbers, variable-length quantities and byte runs,
// failing softly: once past the end, every read fails.
class ByteCursor {
 public:
  explicit ByteCursor(std::string_view bytes) : bytes_(bytes) {}

  bool AtEnd() const { return position_ >= bytes_.size(); }

  bool Byte(uint8_t& value) {
    if (AtEnd()) {
      return false;
    }
    value = static_cast<uint8_t>(bytes_[position_++]);
    return true;
  }

  bool Number(size_t width, uint32_t& value) {
    value = 0;
    for (size_t i = 0; i < width; ++i) {
      uint8_t byte = 0;
      if (!Byte(byte)) {
        return false;
      }
      value = (value << 8) | byte;
    }
    return true;
  }

  // At most four bytes, as the format allows.
  bool VarLen(uint32_t& value) {
    value = 0;
    for (int i = 0; i < 4; ++i) {
      uint8_t byte = 0;
      if (!Byte(byte)) {
        return false;
      }
      value = (value << 7) | (byte & 0x7F);
      if ((byte & 0x80) == 0) {
        return true;
      }
    }
    return false;
  }

  bool Run(size_t size, std::string_view& run) {
    if (bytes_.size() - std::min(position_, bytes_.size()) < size) {
      return false;
    }
    run = bytes_.substr(position_, size);
    position_ += size;
    return true;
  }

 private:
  std::string_view bytes_;
  size_t position_ = 0;
};

// Reads one track's events, a note at a time. The first reading of a track
// gives `piece` its tempo and meter changes and makes the track's
// description; a second reading, with no piece, gives its notes again.
class TrackReader {
 public:
  TrackReader(uint32_t index, std::string_view chunk, MidiPiece* piece)
      : index_(index), cursor_(chunk), piece_(piece) {}

  // Reads on to the next note on or off. False at the end of the track,
  // and on a fault, with a reason in `error`.
  bool NextNote(NoteEvent& note, std::string& error) {
    while (!ended_ && !cursor_.AtEnd()) {
      uint32_t delta = 0;
      if (!cursor_.VarLen(delta)) {
        return Fail("bad delta time", error);
      }
      time_ += delta;
      track_.end = time_;
      bool is_note = false;
      if (!ReadEvent(note, is_note, error)) {
        return false;
      }
      if (is_note) {
        return true;
      }
    }
    return false;
  }

  bool failed() const { return failed_; }
  MidiTrack TakeTrack() { return std::move(track_); }

 private:
  bool Fail(const std::string& what, std::string& error) {
    error = "track " + std::to_string(index_ + 1) + ": " + what;
    failed_ = true;
    return false;
  }

  bool ReadEvent(NoteEvent& note, bool& is_note, std::string& error) {
    uint8_t status = 0;
    if (!cursor_.Byte(status)) {
      return Fail("truncated event", error);
    }
    if (status == 0xFF) {
      return ReadMeta(error);
    }
    if (status == 0xF0 || status == 0xF7) {
      uint32_t size = 0;
      std::string_view data;
      return (cursor_.VarLen(size) && cursor_.Run(size, data)) ||
             Fail("truncated system exclusive event", error);
    }
    uint8_t first = 0;
    if (status < 0x80) {
      // Running status: this byte was the first data byte.
      first = status;
      status = running_status_;
      if (status == 0) {
        return Fail("data byte without a status", error);
      }
    } else if (status >= 0xF0) {
      return Fail("unexpected status byte", error);
    } else if (!cursor_.Byte(first)) {
      return Fail("truncated channel event", error);
    }
    running_status_ = status;
    const uint8_t kind = status & 0xF0;
    uint8_t second = 0;
    const bool two_data_bytes = kind != 0xC0 && kind != 0xD0;
    if (two_data_bytes && !cursor_.Byte(second)) {
      return Fail("truncated channel event", error);
    }
    if (first > 0x7F || second > 0x7F) {
      return Fail("data byte above 127", error);
    }
    const auto channel = static_cast<uint8_t>(status & 0x0F);
    track_.channels = static_cast<uint16_t>(track_.channels | (1u << channel));
    if (kind == 0x90 || kind == 0x80) {
      const uint8_t velocity = kind == 0x90 ? second : 0;
      note = {time_, index_, channel, first, velocity};
      is_note = true;
    } else if (kind == 0xC0 && piece_ != nullptr) {
      track_.programs.push_back(first);
    }
    return true;
  }

  bool ReadMeta(std::string& error) {
    uint8_t type = 0;
    uint32_t size = 0;
    std::string_view data;
    if (!cursor_.Byte(type) || !cursor_.VarLen(size) || !cursor_.Run(size, data)) {
      return Fail("truncated meta event", error);
    }
    const auto byte = [&](size_t i) { return static_cast<uint8_t>(data[i]); };
    if (type == kMetaEndOfTrack) {
      ended_ = true;
    } else if (piece_ == nullptr) {
      return true;
    } else if (type == kMetaTrackName && !named_) {
      track_.name = data;
      named_ = true;
    } else if (type == kMetaTempo && size == 3) {
      const uint32_t tempo = (uint32_t{byte(0)} << 16) | (uint32_t{byte(1)} << 8) | byte(2);
      piece_->tempo_map.push_back({time_, tempo});
    } else if (type == kMetaTimeSignature && size == 4 && byte(1) < 8) {
      piece_->meter_map.push_back({time_, byte(0), static_cast<uint8_t>(1u << byte(1))});
    }
    return true;
  }

  uint32_t index_;
  ByteCursor cursor_;
  MidiPiece* piece_;
  MidiTrack track_;
  bool named_ = false;
  bool ended_ = false;
  bool failed_ = false;
  uint32_t time_ = 0;
  uint8_t running_status_ = 0;
};

// Sorts a map by time, keeping file order for equal times, so the last of
// them wins; starts it at time 0 with `initial` when nothing is there.
template <typename Change>
void SettleMap(std::vector<Change>& changes, Change initial) {
  std::stable_sort(changes.begin(), changes.end(),
                   [](const Change& a, const Change& b) { return a.time < b.time; });
  std::vector<Change> settled = {initial};
  for (const Change& change : changes) {
    if (change.time == settled.back().time) {
      settled.back() = change;
    } else {
      settled.push_back(change);
    }
  }
  changes = std::move(settled);
}

// Reads the tracks `chunks` (read once before without fault) side by side
// and gives `take` their note events in playing order: by time and, at
// equal times, in track and then file order. Holds no event.
void MergeTracks(const std::vector<std::string_view>& chunks,
                 const std::function<void(const NoteEvent&)>& take) {
  std::vector<TrackReader> readers;
  readers.reserve(chunks.size());
  std::vector<NoteEvent> next(chunks.size());
  using Turn = std::pair<uint32_t, uint32_t>;  // the next event's time, its track
  std::priority_queue<Turn, std::vector<Turn>, std::greater<>> turns;
  std::string unused;  // the first reading found every fault
  for (uint32_t i = 0; i < chunks.size(); ++i) {
    readers.emplace_back(i, chunks[i], nullptr);
    if (readers[i].NextNote(next[i], unused)) {
      turns.emplace(next[i].time, i);
    }
  }
  while (!turns.empty()) {
    const uint32_t track = turns.top().second;
    turns.pop();
    take(next[track]);
    if (readers[track].NextNote(next[track], unused)) {
      turns.emplace(next[track].time, track);
    }
  }
}

// Pairs note events, given in playing order, into notes: a note off ends
// the earliest sounding note of its channel and key; a note still sounding
// at the end ends with its track. Each note is passed on in the order of
// the note ons, once it and every note begun before it have ended, so only
// those still waiting are held.
class NotePairer {
 public:
  NotePairer(const MidiPiece& outline, const NoteSink& take) : outline_(outline), take_(take) {}

  void Take(const NoteEvent& event) {
    std::deque<uint64_t>& keys = sounding_[event.channel * 128u + event.key];
    if (event.velocity > 0) {
      keys.push_back(first_waiting_ + waiting_.size());
      waiting_.push_back(
          {{event.track, event.channel, event.key, event.velocity, event.time, event.time}, false});
    } else if (!keys.empty()) {
      End(keys.front(), event.time);
      keys.pop_front();
      PassOnEnded();
    }
  }

  void Finish() {
    for (std::deque<uint64_t>& keys : sounding_) {
      for (const uint64_t index : keys) {
        const MidiNote& note = waiting_[index - first_waiting_].note;
        End(index, std::max(note.on, outline_.tracks[note.track].end));
      }
      keys.clear();
    }
    PassOnEnded();
  }

 private:
  struct Waiting {
    MidiNote note;
    bool ended;
  };

  void End(uint64_t index, uint32_t time) {
    Waiting& waiting = waiting_[index - first_waiting_];
    waiting.note.off = time;
    waiting.ended = true;
  }

  void PassOnEnded() {
    while (!waiting_.empty() && waiting_.front().ended) {
      take_(waiting_.front().note);
      waiting_.pop_front();
      ++first_waiting_;
    }
  }

  const MidiPiece& outline_;
  const NoteSink& take_;
  std::deque<Waiting> waiting_;  // from the earliest note still sounding on
  uint64_t first_waiting_ = 0;   // the number of the note at its front
  std::array<std::deque<uint64_t>, size_t{16} * 128> sounding_;  // by channel and key
};

void PlayNotes(const std::vector<std::string_view>& chunks, const MidiPiece& outline,
               const NoteSink& take) {
  NotePairer pairer(outline, take);
  MergeTracks(chunks, [&pairer](const NoteEvent& event) { pairer.Take(event); });
  pairer.Finish();
}

bool ReadChunkHeader(ByteCursor& cursor, std::string_view& id, std::string_view& body) {
  uint32_t size = 0;
  return cursor.Run(4, id) && cursor.Number(4, size) && cursor.Run(size, body);
}

// Reads all of `bytes` but the notes into `piece`; `chunks` gets the tracks'
// bytes and `note_ons` the number of notes.
bool ReadOutline(std::string_view bytes, MidiPiece& piece, std::vector<std::string_view>& chunks,
                 size_t& note_ons, std::string& error) {
  piece = MidiPiece();
  ByteCursor cursor(bytes);
  std::string_view id;
  std::string_view header;
  if (!ReadChunkHeader(cursor, id, header) || id != "MThd" || header.size() < 6) {
    error = "not a Standard MIDI File";
    return false;
  }
  ByteCursor header_cursor(header);
  uint32_t format = 0;
  uint32_t track_count = 0;
  uint32_t division = 0;
  if (!header_cursor.Number(2, format) || !header_cursor.Number(2, track_count) ||
      !header_cursor.Number(2, division)) {
    error = "not a Standard MIDI File";
    return false;
  }
  if (division == 0 || division > 0x7FFF) {
    error = "division is not in ticks per quarter note";
    return false;
  }
  piece.format = static_cast<uint16_t>(format);
  piece.division = static_cast<uint16_t>(division);
  note_ons = 0;
  while (piece.tracks.size() < track_count && !cursor.AtEnd()) {
    std::string_view body;
    if (!ReadChunkHeader(cursor, id, body)) {
      error = "truncated chunk";
      return false;
    }
    if (id != "MTrk") {
      continue;
    }
    TrackReader reader(static_cast<uint32_t>(piece.tracks.size()), body, &piece);
    NoteEvent note{};
    while (reader.NextNote(note, error)) {
      note_ons += note.velocity > 0 ? 1 : 0;
    }
    if (reader.failed()) {
      return false;
    }
    piece.tracks.push_back(reader.TakeTrack());
    chunks.push_back(body);
  }
  for (const MidiTrack& track : piece.tracks) {
    piece.end = std::max(piece.end, track.end);
  }
  SettleMap(piece.tempo_map, TempoChange{});
  SettleMap(piece.meter_map, TimeSignature{});
  return true;
}

}  // namespace

bool ReadSmf(std::string_view bytes, MidiPiece& piece, std::string& error) {
  std::vector<std::string_view> chunks;
  size_t note_ons = 0;
  if (!ReadOutline(bytes, piece, chunks, note_ons, error)) {
    return false;
  }
  piece.notes.reserve(note_ons);
  PlayNotes(chunks, piece, [&piece](const MidiNote& note) { piece.notes.push_back(note); });
  return true;
}

bool ReadSmfOutline(std::string_view bytes, MidiPiece& piece, std::string& error) {
  std::vector<std::string_view> chunks;
  size_t note_ons = 0;
  return ReadOutline(bytes, piece, chunks, note_ons, error);
}

NotePlayer NotesIn(std::string_view bytes, const MidiPiece& outline) {
  MidiPiece again;
  std::vector<std::string_view> chunks;
  size_t note_ons = 0;
  std::string unused;  // read before without fault
  if (!ReadOutline(bytes, again, chunks, note_ons, unused)) {
    chunks.clear();
  }
  return [chunks = std::move(chunks), &outline](const NoteSink& take) {
    PlayNotes(chunks, outline, take);
  };
}

NotePlayer NotesOf(const MidiPiece& piece) {
  return [&piece](const NoteSink& take) {
    for (const MidiNote& note : piece.notes) {
      take(note);
    }
  };
}

long double SecondsAt(const MidiPiece& piece, uint32_t tick) {
  long double microseconds = 0;
  for (size_t i = 0; i < piece.tempo_map.size() && piece.tempo_map[i].time < tick; ++i) {
    const uint32_t next =
        i + 1 < piece.tempo_map.size() ? std::min(piece.tempo_map[i + 1].time, tick) : tick;
    microseconds += static_cast<long double>(next - piece.tempo_map[i].time) *
                    piece.tempo_map[i].microseconds_per_quarter;
  }
  return microseconds / (1000000.0L * piece.division);
}

}  // namespace previews
