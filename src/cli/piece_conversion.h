// One piece of the command-line mode, from its scores to its MIDI file:
// the dialogue's own track conversion, with the event lines going straight
// into the MIDI converter's library in memory (and into the event text
// file when it is kept). Holds no state outside its own call, so pieces
// may be converted on several threads at once.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "cli/job_plan.h"
#include "cli/split_observer.h"
#include "console/console.h"
#include "driver/track_conversion.h"
#include "t2mf/piece_summary.h"

namespace mus {

// A part of a MIDI file in memory: bytes of its own, or the bytes of a
// track chunk that `keeper` keeps alive.
struct MidiPart {
  std::string own;
  std::string_view kept;
  std::shared_ptr<const void> keeper;

  std::string_view view() const { return keeper ? kept : std::string_view(own); }
};

// A whole MIDI file in memory, in parts: the MThd chunk with the tracks
// converted in order, then each track joined whole, and so on. Written part
// by part, so the joined tracks are never copied; the file's bytes in one
// piece are made only for what reads them.
struct PieceMidi {
  std::vector<MidiPart> parts;
  t2mf::PieceSummary summary;
  uint16_t division = 0;

  // The file's bytes in one piece, joined on the first call.
  std::string_view bytes() const;

 private:
  mutable std::string joined_;
};

// Track `index` (from 0) of `piece` as the conversion in order takes it
// on: `settings`, carried from the track before, changed by the track's
// answers (which may raise, as the dialogue's answers do), and its job.
TrackJob TakeOnTrack(const PiecePlan& piece, size_t index, float tempo_multiplier,
                     TrackSettings& settings);

// Converts the scores of `piece` as tracks 1, 2, ... of one piece and
// shows their echo on `transcript` when it is given. Failures raise
// RunTimeError: in a score with its ScoreLocation (an event line that the
// converter refuses as "Event line refused" with the converter's reason as
// the detail, at the score line that made it), at a file with the file's
// path and line 0; RunTimeError::Break() once interrupted. `notes`, when
// given, sees every note line of every track (for notation output), and
// `split` as well, when given (for warnings), in order or track by track.
// With `voice_threads` above 1, and neither transcript, notes nor event
// text, the voices are converted on that many threads, to the same bytes,
// and `split` told the same.
PieceMidi ConvertPiece(const PiecePlan& piece, float tempo_multiplier, Console* transcript,
                       TrackObserver* notes = nullptr, unsigned voice_threads = 1,
                       SplitObserver* split = nullptr);

// Writes `midi` to `path`, part by part, through the staged writer
// (output::StagedFile), so a failure or a signal leaves no partial file and
// an older one as it was.
// Returns what failed ("cannot create: No such file or directory"), empty
// when written. `nothing_there` says the caller has just found nothing at
// the path, so the file is made without looking again
// (output::StagedFile::CreateWhereNothingWas()).
std::string WriteMidiFile(const std::string& path, const PieceMidi& midi,
                          bool nothing_there = false);

}  // namespace mus
