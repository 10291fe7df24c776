/*
 * Converts one score into the event lines of one voice track, and writes the header track ahead of
 * the first. The lines go to a single event text in the order of the calls: header track,
 * preamble, notes, track end. ConvertScore does this work, and ConvertTrack wraps it to give an
 * error its place in the score.
 */
#include "driver/track_conversion.h"

#include "events/note_unit.h"
#include "eventtext/event_lines.h"
#include "runtime/run_time_error.h"

namespace mus {

void TrackConverter::ConvertTrack(const TrackJob& job, RecordFile& score, TrackSettings& settings) {
  ScoreReader reader(score);
  try {
    ConvertScore(job, reader, settings);
  } catch (RunTimeError& error) {
    // A location set further in is kept; otherwise the line the reader stands on is used, so the
    // reader must outlive the try block.
    if (!error.location()) {
      error.set_location({job.score_path, reader.line_number(), reader.LineAgain()});
    }
    throw;
  }
}

void TrackConverter::ConvertScore(const TrackJob& job, ScoreReader& score,
                                  TrackSettings& settings) {
  ScoreHeader header = ReadScoreHeader(score, echo_);
  if (job.track_number == 1) {
    try {
      WriteHeaderTrack(event_text_, job.track_count, header.time_signature_text,
                       header.division_text);
    } catch (RunTimeError& error) {
      // The header track's values come from the header line, not from the
      // prelude line the reader stands on.
      if (!error.location()) {
        // Back to the start and one line forward, so that LineAgain gives the header line.
        score.ReturnTo(ScoreReader::Place());
        score.ReadScoreLine();
        error.set_location({job.score_path, 1, score.LineAgain()});
      }
      throw;
    }
  }
  NoteUnit note_unit = ComputeNoteUnit(header.division, job.tempo_multiplier);
  WriteVoicePreamble(event_text_, job.track_number, job.name, settings.channel_text,
                     settings.program_text);
  // Must come before the settings are passed on, so that the listener and the voice get the same
  // volume.
  ApplyVolumeRule(settings);
  if (notes_ != nullptr) notes_->TrackStarted({job, header, note_unit, settings});
  VoiceSettings voice{settings.channel_text, settings.octave_shift, settings.track_volume};
  float running_time =
      NoteConverter(voice, note_unit.text, carried_, event_text_, echo_, notes_, open_start_)
          .ConvertNoteLines(score);
  if (notes_ != nullptr) notes_->TrackEnded(score.line_number(), running_time);
  WriteTrackEnd(event_text_, running_time);
}

}  // namespace mus
