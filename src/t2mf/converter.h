// Turns event text, fed one line at a time, into a Standard MIDI File: checks
// the order of header, tracks and events and emits each track as it closes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "t2mf/event_text_parser.h"
#include "t2mf/piece_summary.h"
#include "t2mf/track_encoder.h"

namespace t2mf {

class NoteOnRun;

// Receives the MIDI file as the conversion produces it. A method that
// returns false keeps its own account of why.
class SmfOutput {
 public:
  virtual ~SmfOutput() = default;

  // Appends one whole MTrk chunk after the ones before it.
  [[nodiscard]] virtual bool AppendTrack(std::string_view chunk) = 0;

  // Puts the MThd chunk in front of the tracks; called once, after them.
  [[nodiscard]] virtual bool WriteHeader(std::string_view chunk) = 0;
};

// A message about a line of the event text; lines count from 1.
struct LineMessage {
  size_t line = 0;
  std::string text;
};

class Converter {
 public:
  // `output` must remain live while the converter is in use.
  explicit Converter(SmfOutput& output) : output_(output) {}

  // Takes the next line of the text, without its line end. Returns false on
  // an error of the text, see error(), or when the output refused a chunk.
  [[nodiscard]] bool ReadLine(std::string_view line);

  // Takes whole lines at once, each ended by LF (a CR right before it is
  // dropped), as ReadLine() takes them one by one, only faster: no line is
  // looked for before it is read. Returns false like ReadLine().
  // REQUIRES: `lines` is empty or ends with an LF.
  [[nodiscard]] bool ReadLines(std::string_view lines);

  // Takes the next line by the time and channel event that
  // ScanChannelEventLine() reads from it, as ReadLine() takes that line.
  // REQUIRES: in a track (after its start line, before its Meta TrkEnd).
  void ReadChannelEvent(uint32_t time, const ChannelEvent& event) {
    ++line_number_;
    AddChannelEvent(time, event);
  }

  // Joins the one track that `track`, a converter of its own, made of the
  // lines it read after its file header, and whose chunk is `chunk`: as if
  // those lines had been read here, the same chunk, summary and line count.
  // Returns false, joining nothing, where reading them here could have gone
  // otherwise: outside the place between tracks, or at a track start
  // refused here. Returns false as well when the output refused the chunk.
  [[nodiscard]] bool JoinTrack(const Converter& track, std::string_view chunk);

  // Ends the text: checks it is complete, then writes the header chunk.
  // Returns false like ReadLine().
  [[nodiscard]] bool Finish();

  const LineMessage& error() const { return error_; }
  // Damage worth telling, found by Finish(); the file is written anyway.
  const std::vector<LineMessage>& warnings() const { return warnings_; }
  const PieceSummary& summary() const { return summary_; }
  uint16_t division() const { return header_.division; }

 private:
  enum class State { kExpectHeader, kBetweenTracks, kInTrack, kAfterTrackEndMeta };

  // Takes the channel event lines inside a track from `next` on, up to the
  // first other line or `end`, and returns where they end.
  // REQUIRES: `next` == `end`, or an LF in [next, end).
  const char* ReadChannelEventLines(const char* next, const char* end);
  // Takes the lines from `next` on that `run` reads as like the last one,
  // while they follow an event of run.status() in time order, up to the
  // first other line or the last kNoteOnLineReach bytes before `end`; adds
  // them to `lines` and their notes to `notes`, and returns where they end.
  const char* ReadNoteOnRun(const NoteOnRun& run, const char* next, const char* end, size_t& lines,
                            uint64_t& notes);
  // A line that is not a channel event inside a track, or a faulty one.
  bool ReadOtherLine(std::string_view line);
  bool TakeLine(const ParsedLine& parsed, std::string_view line);
  bool TakeHeader(const FileHeader& header, std::string_view line);
  bool TakeEvent(const ParsedLine& parsed, std::string_view line);
  // Adds one MIDI event to the track and the summary.
  void AddEvent(uint32_t time, std::string_view bytes) {
    track_.AddEvent(time, bytes);
    summary_.CountEvent(time, bytes);
  }
  void AddChannelEvent(uint32_t time, const ChannelEvent& event) {
    track_.AddChannelEvent(time, event);
    summary_.CountEvent(time, event.view());
  }
  bool StartTrack(std::string_view line);
  bool CloseTrack(std::string_view line);
  bool Fail(size_t line, std::string_view what, std::string_view quoted);

  SmfOutput& output_;
  State state_ = State::kExpectHeader;
  size_t line_number_ = 0;
  FileHeader header_;
  size_t header_line_ = 0;
  std::string header_text_;
  size_t track_start_line_ = 0;
  std::string track_start_text_;
  std::string event_bytes_;
  TrackEncoder track_;
  PieceSummary summary_;
  LineMessage error_;
  std::vector<LineMessage> warnings_;
};

}  // namespace t2mf
