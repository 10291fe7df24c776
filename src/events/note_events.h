// Turns the note lines of one score file into timed note-on and note-off
// lines: durations from the note unit, L note-offs at nine tenths, M
// note-offs held back until the next sounding line, ties; echoed line by line.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "events/note_duration.h"
#include "eventtext/event_line_writer.h"
#include "eventtext/line_buffer.h"
#include "eventtext/note_line_ends.h"
#include "runtime/echo.h"
#include "score/note_line.h"
#include "score/score_line_reader.h"

namespace mus {

// What one note line leaves for the next, never reset, not even between
// tracks: the fields of the last P, M or L line and the held-back note-off.
struct CarriedNoteState {
  NoteFields fields;
  NoteKind previous_kind = NoteKind::kNone;
  // The pitch text of the last note line whose note kind was legato: while
  // the previous kind is legato, that of the line before.
  // Copied into kept storage, as most legato lines change it.
  LineBuffer previous_pitch_text;
  bool pending = false;
  // Its text with CR LF, copied into kept storage (every legato line holds
  // one), unless it is held as values:
  LineBuffer pending_note_off;
  std::optional<NoteEventValues> pending_values;
};

// What a track converted before its turn, from the start state of a fresh
// run instead of the one the tracks before it leave, took from that state.
// Only the first note line looks at the previous kind, pitch text and held
// note-off. The carried fields need no account: the length code starts at
// 0 in every track, so a note line before the track's first P, M or L line
// stops the run, and they pass only through a track without note lines.
struct OpenStart {
  bool note_line = false;        // the track has a note line
  std::string first_pitch_text;  // the pitch text of the first one
  int64_t first_line_at = 0;     // the lines written before it
  bool legato_line = false;      // some note line was legato
};

// The track settings the note lines use.
struct VoiceSettings {
  std::string channel_text;
  float octave_shift = 0;
  float track_volume = 100;
};

// One note line as converted, for outputs that need the notes themselves
// (notation): valid during the observer's call only.
struct ConvertedNote {
  int64_t score_line = 0;
  std::string_view line_text;   // the score line as read, its "$" still on
  const NoteFields& fields;     // kind (M, L, P), length code, dot factor, octave digit
  std::string_view pitch_text;  // letter and accidentals, or "A" for a rest
  float octave_number = 0;      // after the octave shift
  float duration = 0;           // in ticks
  bool tie = false;             // the pitch held on from an M line before: no new note-on
};

// Receives every note line as it is converted, before its event lines are
// written.
class NoteObserver {
 public:
  virtual ~NoteObserver() = default;
  virtual void NoteConverted(const ConvertedNote& note) = 0;
};

// The note lines of one track: everything they read, change and write.
class NoteConverter {
 public:
  // Every reference must remain live while the converter is in use;
  // `carried` is the run's, handed on from track to track.
  // `observer` and `open_start`, when given, must remain live as well; the
  // latter is told what the track takes from `carried`.
  NoteConverter(const VoiceSettings& settings, std::string_view note_unit_text,
                CarriedNoteState& carried, EventText& event_text, Echo& echo,
                NoteObserver* observer = nullptr, OpenStart* open_start = nullptr);

  // Reads note lines from `score` up to the end line, writes their event
  // lines and echoes them. Returns the running time after the last note line
  // (it starts at 0). A pending note-off still held at the end is not written.
  float ConvertNoteLines(ScoreReader& score);

 private:
  // The events of one note line that is not the end line, once it is parsed.
  void WriteNoteEvents(std::string_view pitch_text);
  // The values of this note's line at `time` with `velocity`, when the
  // event text takes values and every one of them is plain.
  std::optional<NoteEventValues> PlainLine(float time, uint8_t velocity) const;
  // The texts that end this note's lines, looked up the first time they
  // are needed.
  const NoteLineEnds::Ends& LineEnds(std::string_view pitch_text, float octave_number);
  // The octave digit plus 1 plus the octave shift. The digit is one of ten
  // and the shift the track's, so each octave number is worked out once.
  float OctaveNumber(const NoteFields& fields);
  void WritePendingNoteOff();
  void NoteWhatIsTaken(std::string_view pitch_text);
  // The texts of the line's echo sit in fixed places (the line's arrow set
  // once): a text is set with how many of them are shown so far, all of
  // them together once the line is done.
  void EchoNoteOn(std::string_view text) {
    echo_line_[kEchoNoteOn] = {text, true};
    echo_size_ = kEchoNoteOn + 1;
  }
  void EchoNoteOff(std::string_view text) {
    // After a tie, which shows no note-on, the arrow follows the line's.
    const size_t at = echo_size_;
    echo_line_[at] = {kOffArrow, false};
    echo_line_[at + 1] = {text, true};
    echo_size_ = at + 2;
  }
  void ShowEcho();

  const VoiceSettings& settings_;
  NoteDurations durations_;
  CarriedNoteState& carried_;
  EventText& event_text_;
  Echo& echo_;
  NoteObserver* observer_;
  OpenStart* open_start_;
  std::optional<uint8_t> plain_status_;
  static constexpr int kOctaveDigits = 10;
  std::array<float, kOctaveDigits> octave_numbers_;  // NaN: not worked out yet
  int64_t score_line_ = 0;
  float running_time_ = 0;
  // The status, key and velocity of this note's lines, when plain and the
  // event text takes values.
  std::optional<NoteEventValues> plain_note_;
  NoteLineEnds line_ends_;
  const NoteLineEnds::Ends* note_ends_ = nullptr;  // this note's, once looked up
  // Formed anew for every line; kept to build each line in place.
  LineBuffer note_on_line_;
  LineBuffer note_off_line_;
  // A line's echo: the line, the arrow, the note-on, the note-off arrow and
  // the note-off at most, views of the texts above.
  static constexpr std::string_view kLineArrow = "   ----->   ";
  static constexpr std::string_view kOffArrow = "        ----->";
  static constexpr size_t kEchoLine = 0;
  static constexpr size_t kEchoNoteOn = 2;
  ShownText echo_line_[5];
  size_t echo_size_ = 0;
};

}  // namespace mus
