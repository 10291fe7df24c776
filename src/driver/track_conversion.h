// One score file made into one voice track: header and prelude, the header
// track before the first voice, note unit, preamble, note lines and track
// end. A failure on the way is passed on with the score path and the line.
#pragma once

#include <string>

#include "driver/track_settings.h"
#include "events/note_events.h"
#include "events/note_unit.h"
#include "eventtext/event_line_writer.h"
#include "runtime/echo.h"
#include "score/score_header.h"
#include "system/record_file.h"

namespace mus {

// Which track of the piece a score file becomes.
struct TrackJob {
  float track_number = 1;
  float track_count = 1;   // voice tracks of the whole piece, for the file header line
  std::string name;        // the track name after "VOICE<n>: "
  std::string score_path;  // as a report names the score file
  float tempo_multiplier = 1;
};

// What a track's conversion has worked out before its note lines.
struct TrackStart {
  const TrackJob& job;
  const ScoreHeader& header;
  const NoteUnit& note_unit;
  const TrackSettings& settings;  // after the volume rule
};

// Sees each track as it starts and then each of its note lines, for
// outputs that need the piece as written (notation).
class TrackObserver : public NoteObserver {
 public:
  virtual void TrackStarted(const TrackStart& track) = 0;
  // After the track's end line, numbered `end_line`, at `end_time` ticks.
  virtual void TrackEnded(int64_t /*end_line*/, float /*end_time*/) {}
};

// Converts score files one after another into the tracks of one piece.
class TrackConverter {
 public:
  // Every reference must remain live while the converter is in use, and
  // `notes` and `open_start` when given; `carried` runs on from track to
  // track. `open_start` is told what each track takes from `carried`.
  TrackConverter(CarriedNoteState& carried, EventText& event_text, Echo& echo,
                 TrackObserver* notes = nullptr, OpenStart* open_start = nullptr)
      : carried_(carried),
        event_text_(event_text),
        echo_(echo),
        notes_(notes),
        open_start_(open_start) {}

  // REQUIRES: `score` is open and has not been read. Applies the volume rule
  // to `settings`. A RunTimeError leaves with its ScoreLocation set: the
  // line read last, the header line for the header track, or the place it
  // already named (a kept event text file that failed).
  void ConvertTrack(const TrackJob& job, RecordFile& score, TrackSettings& settings);

 private:
  void ConvertScore(const TrackJob& job, ScoreReader& score, TrackSettings& settings);

  CarriedNoteState& carried_;
  EventText& event_text_;
  Echo& echo_;
  TrackObserver* notes_;
  OpenStart* open_start_;
};

}  // namespace mus
