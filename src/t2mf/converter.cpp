#include "t2mf/converter.h"

#include <cstring>

#include "t2mf/channel_event_scanner.h"
#include "t2mf/fields.h"
#include "t2mf/note_on_run.h"
#include "t2mf/quoted_field.h"
#include "t2mf/smf_writer.h"

namespace t2mf {
namespace {

constexpr uint32_t kMaxTracks = 65535;

// ScanChannelEventAt() with the form mus writes read inline by `run`, as
// the hot loop of the conversion wants it; a line `run` does not take is not
// tried in that form again.
[[gnu::always_inline]] inline const char* ScanChannelEventInBlock(NoteOnRun& run, const char* line,
                                                                  const char* end, uint32_t& time,
                                                                  ChannelEvent& event) {
  if (end - line >= kNoteOnLineReach) {
    if (const char* after = run.Scan(line, time, event)) {
      return after;
    }
  }
  return ScanChannelEventAnyFormAt(line, end, time, event);
}

// Adds the lines from `next` on, up to the first that starts after
// `last_start`, that `run` reads as like the last one, ended as kCrLf says,
// while `writer` takes them; counts them in `lines` and their notes in
// `notes`, and returns where they end. REQUIRES: kCrLf == run.cr_lf();
// kNoteOnLineReach bytes readable from `last_start`.
template <bool kCrLf>
[[gnu::always_inline]] inline const char* WriteLinesLikeLast(const NoteOnRun& run, const char* next,
                                                             const char* last_start,
                                                             TrackEncoder::NoteOnWriter& writer,
                                                             size_t& lines, uint64_t& notes) {
  // A copy that no write to the chunk can touch, as far as the compiler
  // knows, so that it need not read the spelling again after each.
  const NoteOnRun like_last = run;
  size_t run_lines = 0;
  uint64_t run_notes = 0;
  NoteOnRun::VelocitySpelling last_velocity;
  while (next <= last_start) {
    uint32_t time = 0;
    uint32_t key = 0;
    uint32_t velocity = 0;
    NoteOnRun::NoteSpelling spelling;
    const char* after =
        like_last.ScanSpeltLikeLast<kCrLf>(next, time, key, velocity, spelling, last_velocity);
    if (after == nullptr || !writer.Add(time, key, velocity)) {
      break;
    }
    next = after;
    ++run_lines;
    if (velocity == 0) {
      continue;
    }
    ++run_notes;
    // mus ends a note on the line after it, spelt alike but for velocity 0:
    // that line needs no reading of its note.
    if (next <= last_start) {
      after = like_last.ScanNoteOffOf<kCrLf>(next, spelling, time);
      if (after != nullptr && writer.Add(time, key, 0)) {
        next = after;
        ++run_lines;
      }
    }
  }
  lines += run_lines;
  notes += run_notes;
  return next;
}

}  // namespace

bool Converter::ReadLine(std::string_view line) {
  ++line_number_;
  // Inside a track, the channel events that make up most of the text go
  // straight in; any other line goes the general way, which checks it.
  uint32_t time = 0;
  ChannelEvent event;
  if (state_ == State::kInTrack && ScanChannelEventLine(line, time, event)) {
    AddChannelEvent(time, event);
    return true;
  }
  return ReadOtherLine(line);
}

bool Converter::ReadLines(std::string_view lines) {
  const char* next = lines.data();
  const char* const end = next + lines.size();
  while (next != end) {
    if (state_ == State::kInTrack) {
      next = ReadChannelEventLines(next, end);
      if (next == end) {
        return true;
      }
    }
    const auto* line_feed =
        static_cast<const char*>(std::memchr(next, '\n', static_cast<size_t>(end - next)));
    std::string_view line(next, static_cast<size_t>(line_feed - next));
    if (!line.empty() && line.back() == '\r') {
      line.remove_suffix(1);
    }
    ++line_number_;
    if (!ReadOtherLine(line)) {
      return false;
    }
    next = line_feed + 1;
  }
  return true;
}

const char* Converter::ReadChannelEventLines(const char* next, const char* end) {
  NoteOnRun run;
  size_t lines = 0;
  uint64_t notes = 0;
  // The scanners find the end of a channel event line as they read it.
  while (next != end) {
    uint32_t time = 0;
    ChannelEvent event;
    const char* after = ScanChannelEventInBlock(run, next, end, time, event);
    if (after == nullptr) {
      break;
    }
    next = after;
    ++lines;
    notes += PieceSummary::IsNote(event.view()) ? 1 : 0;
    track_.AddChannelEvent(time, event);
    if (event.bytes[0] == run.status()) {
      next = ReadNoteOnRun(run, next, end, lines, notes);
    }
  }
  line_number_ += lines;
  summary_.CountNotes(notes);
  return next;
}

const char* Converter::ReadNoteOnRun(const NoteOnRun& run, const char* next, const char* end,
                                     size_t& lines, uint64_t& notes) {
  TrackEncoder::NoteOnWriter writer;
  if (!track_.StartNoteOns(run.status(), writer)) {
    return next;
  }
  if (end - next < kNoteOnLineReach) {
    return next;
  }
  const char* const last_start = end - kNoteOnLineReach;
  next = run.cr_lf() ? WriteLinesLikeLast<true>(run, next, last_start, writer, lines, notes)
                     : WriteLinesLikeLast<false>(run, next, last_start, writer, lines, notes);
  track_.EndNoteOns(writer);
  return next;
}

bool Converter::ReadOtherLine(std::string_view line) {
  const std::string_view trimmed = TrimSeparators(line);
  if (trimmed.empty()) {
    return true;
  }
  event_bytes_.clear();
  ParsedLine parsed;
  std::string message;
  if (!ParseLine(trimmed, parsed, event_bytes_, message)) {
    error_ = {line_number_, std::move(message)};
    return false;
  }
  return TakeLine(parsed, trimmed);
}

bool Converter::TakeLine(const ParsedLine& parsed, std::string_view line) {
  if (state_ == State::kExpectHeader && parsed.kind != LineKind::kHeader) {
    return Fail(line_number_, "expected MFile header", line);
  }
  switch (parsed.kind) {
    case LineKind::kHeader:
      return TakeHeader(parsed.header, line);
    case LineKind::kTrackStart:
      return StartTrack(line);
    case LineKind::kTrackClose:
      return CloseTrack(line);
    case LineKind::kEvent:
    case LineKind::kTrackEndMeta:
      break;
  }
  return TakeEvent(parsed, line);
}

bool Converter::TakeHeader(const FileHeader& header, std::string_view line) {
  if (state_ != State::kExpectHeader) {
    return Fail(line_number_, "repeated file header", line);
  }
  header_ = header;
  header_line_ = line_number_;
  header_text_ = line;
  state_ = State::kBetweenTracks;
  return true;
}

bool Converter::TakeEvent(const ParsedLine& parsed, std::string_view line) {
  if (state_ == State::kBetweenTracks) {
    return Fail(line_number_, "event outside a track", line);
  }
  if (state_ == State::kAfterTrackEndMeta) {
    return Fail(line_number_, "event after Meta TrkEnd", line);
  }
  if (parsed.kind == LineKind::kTrackEndMeta) {
    track_.SetEndTime(parsed.time);
    state_ = State::kAfterTrackEndMeta;
    return true;
  }
  AddEvent(parsed.time, event_bytes_);
  return true;
}

bool Converter::StartTrack(std::string_view line) {
  if (state_ != State::kBetweenTracks) {
    return Fail(line_number_, "track start inside a track", line);
  }
  if (header_.format == 0 && summary_.tracks() == 1) {
    return Fail(line_number_, "second track in a format 0 file", line);
  }
  if (summary_.tracks() == kMaxTracks) {
    return Fail(line_number_, "more than 65535 tracks", line);
  }
  track_.Start();
  track_start_line_ = line_number_;
  track_start_text_ = line;
  state_ = State::kInTrack;
  return true;
}

bool Converter::CloseTrack(std::string_view line) {
  if (state_ == State::kBetweenTracks) {
    return Fail(line_number_, "track close outside a track", line);
  }
  const bool fits = track_.Finish();
  summary_.CountTrack(track_.end_time());
  if (!fits) {
    return Fail(line_number_, "track longer than 4294967295 bytes", line);
  }
  state_ = State::kBetweenTracks;
  return output_.AppendTrack(track_.chunk());
}

bool Converter::JoinTrack(const Converter& track, std::string_view chunk) {
  const bool start_refused =
      (header_.format == 0 && summary_.tracks() == 1) || summary_.tracks() == kMaxTracks;
  if (state_ != State::kBetweenTracks || start_refused || track.state_ != State::kBetweenTracks ||
      track.summary_.tracks() != 1) {
    return false;
  }
  line_number_ += track.line_number_ - track.header_line_;
  summary_.Add(track.summary_);
  return output_.AppendTrack(chunk);
}

bool Converter::Finish() {
  if (state_ == State::kExpectHeader) {
    error_ = {1, "empty file"};
    return false;
  }
  if (state_ != State::kBetweenTracks) {
    return Fail(track_start_line_, "track never closed", track_start_text_);
  }
  if (header_.format == 0 && summary_.tracks() == 0) {
    return Fail(header_line_, "format 0 file without a track", header_text_);
  }
  const auto found = static_cast<uint16_t>(summary_.tracks());
  if (header_.tracks != found) {
    warnings_.push_back({header_line_, "warning: track count differs from the " +
                                           CountOf(found, "track") +
                                           " found: " + Quoted(header_text_)});
  }
  std::string header_chunk;
  AppendHeaderChunk(header_.format, found, header_.division, header_chunk);
  return output_.WriteHeader(header_chunk);
}

bool Converter::Fail(size_t line, std::string_view what, std::string_view quoted) {
  error_ = {line, std::string(what) + ": " + Quoted(quoted)};
  return false;
}

}  // namespace t2mf
