#include "cli/check_piece.h"

#include <algorithm>
#include <map>
#include <memory>

#include "cli/interrupt.h"
#include "cli/piece_conversion.h"
#include "cli/score_warnings.h"
#include "cli/stdin_score.h"
#include "events/note_events.h"
#include "eventtext/event_lines.h"
#include "runtime/run_time_error.h"
#include "t2mf/event_text_parser.h"

namespace mus {

namespace {

class NoEcho : public Echo {
 public:
  void Show(std::span<const ShownText>) override {}
};

// Refuses each event line the MIDI converter would refuse, as it is made:
// so the failure stands at the score line that made it.
class EventLineCheck : public EventLineSink {
 public:
  void TakeEventLine(std::string_view line_text) override {
    StopIfInterrupted();
    t2mf::ParsedLine parsed;
    std::string error;
    bytes_.clear();
    if (!t2mf::ParseLine(line_text, parsed, bytes_, error)) {
      throw RunTimeError("Event line refused", error);
    }
  }
  // Values come only for plain note lines, which the converter takes.
  void TakeNoteEvent(const NoteEventValues&) override { StopIfInterrupted(); }

 private:
  std::string bytes_;
};

// The tracks of a piece through the conversion's own steps, each step of a
// track on after a failure where the rest of the track can still be read:
// every failure is noted at its line, and the observer sees what converts.
class PieceScan {
 public:
  PieceScan(const PiecePlan& piece, float tempo_multiplier, TrackObserver& observer)
      : piece_(piece), tempo_multiplier_(tempo_multiplier), observer_(observer) {
    event_text_.sink = &check_;
  }

  std::vector<Diagnostic> Scan() {
    TrackSettings settings;
    for (size_t i = 0; i < piece_.tracks.size(); ++i) {
      const TrackJob job = TakeOnTrack(piece_, i, tempo_multiplier_, settings);
      std::unique_ptr<RecordFile> score;
      try {
        score = OpenScore(job.score_path);
      } catch (RunTimeError& error) {
        if (error.is_break()) throw;
        error.set_location({job.score_path, 0, std::nullopt});
        failures_.push_back(DiagnoseFailure(error, job.score_path));
        continue;
      }
      ScanTrack(job, *score, settings);
    }
    return std::move(failures_);
  }

 private:
  void ScanTrack(const TrackJob& job, RecordFile& file, TrackSettings& settings) {
    ScoreReader score(file);
    ScoreHeader header;
    NoteUnit note_unit;
    try {
      header = ReadScoreHeader(score, echo_);
      if (job.track_number == 1) ScanHeaderTrack(job, score, header);
      note_unit = ComputeNoteUnit(header.division, job.tempo_multiplier);
      WriteVoicePreamble(event_text_, job.track_number, job.name, settings.channel_text,
                         settings.program_text);
    } catch (RunTimeError& error) {
      Note(error, job, score);
      return;
    }
    ApplyVolumeRule(settings);
    observer_.TrackStarted({job, header, note_unit, settings});
    VoiceSettings voice{settings.channel_text, settings.octave_shift, settings.track_volume};
    ScanNoteLines(job, score, voice, note_unit);
  }

  // The header track's values come from the header line, and a failure
  // stands there; the reader goes on from the prelude.
  void ScanHeaderTrack(const TrackJob& job, ScoreReader& score, const ScoreHeader& header) {
    try {
      WriteHeaderTrack(event_text_, job.track_count, header.time_signature_text,
                       header.division_text);
    } catch (RunTimeError& error) {
      if (error.is_break()) throw;
      const ScoreReader::Place place = score.place();
      score.ReturnTo(ScoreReader::Place());
      score.ReadScoreLine();
      error.set_location({job.score_path, 1, score.LineAgain()});
      score.ReturnTo(place);
      Note(error, job, score);
    }
  }

  // A note line that fails is noted and the lines after it are read by a
  // new note converter with the carried state as the failure left it. A
  // failure of the reading itself ends the track.
  void ScanNoteLines(const TrackJob& job, ScoreReader& score, const VoiceSettings& voice,
                     const NoteUnit& note_unit) {
    for (;;) {
      const int64_t line_before = score.line_number();
      try {
        float end_time =
            NoteConverter(voice, note_unit.text, carried_, event_text_, echo_, &observer_)
                .ConvertNoteLines(score);
        observer_.TrackEnded(score.line_number(), end_time);
        WriteTrackEnd(event_text_, end_time);
        return;
      } catch (RunTimeError& error) {
        Note(error, job, score);
        if (score.line_number() == line_before || error.message() == "Out of string space") {
          return;
        }
      }
    }
  }

  void Note(RunTimeError& error, const TrackJob& job, const ScoreReader& score) {
    if (error.is_break()) throw error;
    if (!error.location()) {
      error.set_location({job.score_path, score.line_number(), score.LineAgain()});
    }
    failures_.push_back(DiagnoseFailure(error, job.score_path));
  }

  const PiecePlan& piece_;
  float tempo_multiplier_;
  TrackObserver& observer_;
  EventLineCheck check_;
  EventText event_text_;
  NoEcho echo_;
  CarriedNoteState carried_;
  std::vector<Diagnostic> failures_;
};

// The failure the conversion of `piece` stops at, if any. The event text
// is not kept, whatever the plan says: a check writes nothing.
std::optional<Diagnostic> ConversionFailure(PiecePlan piece, float tempo_multiplier) {
  piece.events_path.clear();
  try {
    ConvertPiece(piece, tempo_multiplier, nullptr);
  } catch (const RunTimeError& error) {
    if (error.is_break()) throw;
    return DiagnoseFailure(error, piece.tracks.front().score_path);
  }
  return std::nullopt;
}

bool SamePlace(const Diagnostic& a, const Diagnostic& b) {
  return a.path == b.path && a.line == b.line;
}

// In the order of the scores, their lines and columns.
void SortByPlace(const PiecePlan& piece, std::vector<Diagnostic>& diagnostics) {
  std::map<std::string, size_t> order;
  for (size_t i = piece.tracks.size(); i-- > 0;) order[piece.tracks[i].score_path] = i;
  std::stable_sort(diagnostics.begin(), diagnostics.end(),
                   [&order](const Diagnostic& a, const Diagnostic& b) {
                     const size_t a_track = order[a.path];
                     const size_t b_track = order[b.path];
                     if (a_track != b_track) return a_track < b_track;
                     if (a.line != b.line) return a.line < b.line;
                     return a.column < b.column;
                   });
}

// A refusal is met only after every run-time rule has passed, so the
// failure the conversion stops at may stand after an error of the scan:
// it goes first all the same.
void MoveBeforeOtherErrors(const Diagnostic& failure, std::vector<Diagnostic>& problems) {
  auto is_error = [](const Diagnostic& d) { return d.severity == Severity::kError; };
  auto first_error = std::find_if(problems.begin(), problems.end(), is_error);
  auto found = std::find_if(first_error, problems.end(), [&failure](const Diagnostic& d) {
    return SamePlace(d, failure) && d.message == failure.message;
  });
  if (found != problems.end()) std::rotate(first_error, found, found + 1);
}

// The problems of `piece` when its conversion stops at `failure`, or
// converts when there is none.
std::vector<Diagnostic> ProblemsBeside(const PiecePlan& piece, float tempo_multiplier,
                                       const std::optional<Diagnostic>& failure) {
  ScoreWarnings warnings(ExplicitChannels(piece), true);
  std::vector<Diagnostic> problems = PieceScan(piece, tempo_multiplier, warnings).Scan();
  if (failure) {
    std::erase_if(problems, [&failure](const Diagnostic& d) { return SamePlace(d, *failure); });
  }
  const std::vector<Diagnostic> told = warnings.warnings();
  problems.insert(problems.end(), told.begin(), told.end());
  if (failure) problems.push_back(*failure);
  SortByPlace(piece, problems);
  if (failure) MoveBeforeOtherErrors(*failure, problems);
  return problems;
}

}  // namespace

std::vector<bool> ExplicitChannels(const PiecePlan& piece) {
  std::vector<bool> explicit_channel;
  explicit_channel.reserve(piece.tracks.size());
  for (const TrackPlan& track : piece.tracks)
    explicit_channel.push_back(!track.answers.channel.empty());
  return explicit_channel;
}

std::vector<Diagnostic> CheckPiece(const PiecePlan& piece, float tempo_multiplier) {
  return ProblemsBeside(piece, tempo_multiplier, ConversionFailure(piece, tempo_multiplier));
}

std::vector<Diagnostic> CheckConvertedPiece(const PiecePlan& piece, float tempo_multiplier) {
  return ProblemsBeside(piece, tempo_multiplier, std::nullopt);
}

}  // namespace mus
