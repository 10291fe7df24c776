/*
 * Checks whether bytes form a well-formed Standard MIDI File and describes the first problem
 * found, with an empty text meaning none. One cursor moves through the header and then the track
 * chunks, so the reads must follow the file's order. Each track's data gets a cursor of its own,
 * from which the event readers take their bytes in turn.
 */
#include "smf_check.h"

#include <cstdint>
#include <optional>

namespace smf_check {

namespace {

constexpr uint8_t kMetaStatus = 0xFF;
constexpr uint8_t kSysExStatus = 0xF0;
constexpr uint8_t kSysExContinuation = 0xF7;
constexpr uint8_t kEndOfTrackType = 0x2F;
// Four bytes of seven bits give at most 28 bits, so the value fits in uint32_t.
constexpr int kLongestQuantity = 4;

// Takes bytes from the front of a chunk; every read says whether it fitted.
class ByteCursor {
 public:
  // The cursor only views the bytes, which must outlive it. A read that does not fit consumes
  // nothing.
  explicit ByteCursor(std::string_view bytes) : rest_(bytes) {}

  bool AtEnd() const { return rest_.empty(); }

  std::optional<uint8_t> Byte() {
    if (rest_.empty()) return std::nullopt;
    auto byte = static_cast<uint8_t>(rest_.front());
    rest_.remove_prefix(1);
    return byte;
  }

  std::optional<uint8_t> PeekByte() const {
    if (rest_.empty()) return std::nullopt;
    return static_cast<uint8_t>(rest_.front());
  }

  // `size` is at most 4, as a fifth byte would shift the first one out. The bytes 01 E0 read as
  // 480.
  std::optional<uint32_t> BigEndian(int size) {
    if (rest_.size() < static_cast<size_t>(size)) return std::nullopt;
    uint32_t value = 0;
    for (int i = 0; i < size; ++i) value = (value << 8) | static_cast<uint8_t>(rest_[i]);
    rest_.remove_prefix(static_cast<size_t>(size));
    return value;
  }

  std::optional<std::string_view> Take(size_t size) {
    if (rest_.size() < size) return std::nullopt;
    std::string_view taken = rest_.substr(0, size);
    rest_.remove_prefix(size);
    return taken;
  }

 private:
  std::string_view rest_;
};

// A variable-length quantity: at most four bytes, in its shortest form.
std::optional<uint32_t> ReadQuantity(ByteCursor& cursor, std::string& problem) {
  uint32_t value = 0;
  for (int i = 0; i < kLongestQuantity; ++i) {
    std::optional<uint8_t> byte = cursor.Byte();
    if (!byte) {
      problem = "variable-length quantity cut short";
      return std::nullopt;
    }
    // A leading 80 adds only zero bits: 80 05 would mean 5, which 05 alone says. A later 80 is
    // valid, as in 81 80 00 for 16384.
    if (i == 0 && *byte == 0x80) {
      problem = "variable-length quantity not in its shortest form";
      return std::nullopt;
    }
    // The high bit marks that another byte follows. For 81 48 the value goes from 1 to (1 << 7) |
    // 0x48 = 200.
    value = (value << 7) | (*byte & 0x7F);
    if ((*byte & 0x80) == 0) return value;
  }
  problem = "variable-length quantity longer than four bytes";
  return std::nullopt;
}

int DataBytesOf(uint8_t status) {
  // Program change (C0) and channel pressure (D0) carry one data byte, the other channel events
  // two. Callers pass only statuses from 80 to EF.
  uint8_t kind = status & 0xF0;
  return kind == 0xC0 || kind == 0xD0 ? 1 : 2;
}

// Reads the data bytes of a channel event, after its status byte if written.
std::string ReadChannelData(ByteCursor& cursor, uint8_t status) {
  for (int i = 0; i < DataBytesOf(status); ++i) {
    std::optional<uint8_t> byte = cursor.Byte();
    if (!byte) return "channel event cut short";
    if (*byte >= 0x80) return "channel event data byte above 127";
  }
  return "";
}

// Reads a meta event after its FF: type, length, data. Sets `end_of_track`.
std::string ReadMeta(ByteCursor& cursor, bool* end_of_track) {
  std::optional<uint8_t> type = cursor.Byte();
  if (!type) return "meta event without a type";
  if (*type >= 0x80) return "meta type above 127";
  std::string problem;
  std::optional<uint32_t> length = ReadQuantity(cursor, problem);
  if (!length) return "meta length: " + problem;
  // The data is skipped unread; only its length has to fit.
  if (!cursor.Take(*length)) return "meta data runs past the end of its chunk";
  if (*type == kEndOfTrackType) {
    if (*length != 0) return "end of track with data";
    *end_of_track = true;
  }
  return "";
}

std::string ReadSysEx(ByteCursor& cursor) {
  std::string problem;
  std::optional<uint32_t> length = ReadQuantity(cursor, problem);
  if (!length) return "system exclusive length: " + problem;
  if (!cursor.Take(*length)) return "system exclusive data runs past the end of its chunk";
  return "";
}

// Reads the events of one MTrk chunk's data.
std::string ReadTrackEvents(std::string_view data) {
  ByteCursor cursor(data);
  // Zero can stand for none because real status bytes start at 80.
  uint8_t running_status = 0;  // 0: none in effect
  bool end_of_track = false;
  while (!cursor.AtEnd()) {
    // Tested before anything more is read, so even a stray byte after the end of track is reported
    // as such.
    if (end_of_track) return "event after the end of track";
    std::string problem;
    if (!ReadQuantity(cursor, problem)) return "delta time: " + problem;
    // Only peeked at: under running status this byte is already the first data byte and must stay
    // for ReadChannelData(). After 90 3C 40, the bytes 00 3E 40 are a delta time of 0 and another
    // note-on.
    std::optional<uint8_t> first = cursor.PeekByte();
    if (!first) return "delta time without an event";
    if (*first < 0x80) {
      if (running_status == 0) return "data byte where no running status is in effect";
      problem = ReadChannelData(cursor, running_status);
    } else if (*first < kSysExStatus) {
      running_status = *cursor.Byte();
      problem = ReadChannelData(cursor, running_status);
    } else {
      uint8_t status = *cursor.Byte();
      // Meta and system exclusive events cancel running status, so the next channel event must
      // write its status byte again.
      running_status = 0;
      if (status == kMetaStatus) {
        problem = ReadMeta(cursor, &end_of_track);
      } else if (status == kSysExStatus || status == kSysExContinuation) {
        problem = ReadSysEx(cursor);
      } else {
        problem = "status byte not allowed in a file";
      }
    }
    if (!problem.empty()) return problem;
  }
  if (!end_of_track) return "track does not end with FF 2F 00";
  return "";
}

std::string ReadHeader(ByteCursor& cursor, uint32_t* tracks) {
  std::optional<std::string_view> id = cursor.Take(4);
  if (!id || *id != "MThd") return "no MThd chunk at the start";
  std::optional<uint32_t> length = cursor.BigEndian(4);
  if (!length || *length != 6) return "MThd length is not 6";
  std::optional<uint32_t> format = cursor.BigEndian(2);
  std::optional<uint32_t> count = cursor.BigEndian(2);
  std::optional<uint32_t> division = cursor.BigEndian(2);
  // Testing the last field covers all three: a failed read consumes nothing, so if the format or
  // the count did not fit, the division does not either.
  if (!division) return "MThd chunk cut short";
  if (*format > 2) return "format above 2";
  if (*format == 0 && *count != 1) return "format 0 with other than one track";
  if (*division == 0) return "division 0";
  *tracks = *count;
  return "";
}

}  // namespace

std::string FindProblem(std::string_view file) {
  ByteCursor cursor(file);
  uint32_t tracks = 0;
  std::string problem = ReadHeader(cursor, &tracks);
  if (!problem.empty()) return problem;
  for (uint32_t track = 1; track <= tracks; ++track) {
    std::string where = "track " + std::to_string(track) + ": ";
    std::optional<std::string_view> id = cursor.Take(4);
    if (!id || *id != "MTrk") return where + "no MTrk chunk";
    std::optional<uint32_t> length = cursor.BigEndian(4);
    if (!length) return where + "MTrk length cut short";
    // Taking the whole chunk keeps the track's events from reading into the next one and leaves
    // the cursor at the next MTrk.
    std::optional<std::string_view> data = cursor.Take(*length);
    if (!data) return where + "MTrk length runs past the end of the file";
    problem = ReadTrackEvents(*data);
    if (!problem.empty()) return where + problem;
  }
  if (!cursor.AtEnd()) return "bytes after the last track";
  return "";
}

}  // namespace smf_check
