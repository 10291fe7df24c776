#include "cli/command_line_mode.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <memory>
#include <mutex>
#include <new>
#include <optional>
#include <string>
#include <system_error>
#include <thread>

#include "cli/check_piece.h"
#include "cli/diagnostic_format.h"
#include "cli/dry_run.h"
#include "cli/interrupt.h"
#include "cli/located_report.h"
#include "cli/midi_written.h"
#include "cli/notation_collector.h"
#include "cli/piece_conversion.h"
#include "cli/piece_warnings.h"
#include "cli/score_warnings.h"
#include "cli/site_collector.h"
#include "cli/stdin_score.h"
#include "cli/transcript_spool.h"
#include "cli/update_rule.h"
#include "cli/worker_count.h"
#include "console/console.h"
#include "console/console_output.h"
#include "output/staged_file.h"
#include "previews/progress_bar.h"
#include "runtime/run_time_error.h"
#include "runtime/write_all.h"
#include "t2mf/piece_summary.h"

namespace mus {

namespace {

constexpr auto kProgressTick = std::chrono::milliseconds(100);
// The exit status of a run that failed nowhere but skipped a score (-n).
constexpr int kSkippedStatus = 3;

// The transcript's console asks nothing; an answer asked for is a fault.
class NoAnswers : public AnswerSource {
 public:
  std::string ReadAnswer(Console&) override { throw RunTimeError("Input past end"); }
};

// A MIDI file where the plan found nothing is made without looking again:
// on a shared folder every look at a missing name waits for the folder.
std::string WritePieceMidi(const PiecePlan& piece, const PieceMidi& midi) {
  return WriteMidiFile(piece.midi_path, midi, piece.midi_path_free);
}

std::string ScoreWarningLines(const ScoreWarnings& warnings) {
  std::string lines;
  for (const Diagnostic& warning : warnings.warnings()) lines += FormatWarningLine(warning);
  return lines;
}

// The warnings of a piece whose conversion failed at `failure`: those of
// the lines up to it, in the order of the scores, so that what is told
// does not depend on how far the conversion read ahead of the line it
// refused.
std::string WarningLinesBefore(const ScoreWarnings& warnings, const PiecePlan& piece,
                               const Diagnostic& failure) {
  const auto track_of = [&piece](const std::string& path) {
    for (size_t i = 0; i < piece.tracks.size(); ++i) {
      if (piece.tracks[i].score_path == path) return i;
    }
    return piece.tracks.size();
  };
  const size_t failed_track = track_of(failure.path);
  const int64_t failed_line = failure.line > 0 ? failure.line : INT64_MAX;
  std::string lines;
  for (const Diagnostic& warning : warnings.warnings()) {
    const size_t track = track_of(warning.path);
    const bool before = track < failed_track ||
                        (track == failed_track && warning.line > 0 && warning.line <= failed_line);
    if (before) lines += FormatWarningLine(warning);
  }
  return lines;
}

// Why standard output could not be written (an errno value), 0 while it
// could: with SIGPIPE ignored, a closed pipe is a write error, told at the end.
std::atomic<int> g_standard_output_error = 0;

void Print(int fd, std::string_view text) {
  const int error = WriteAll(fd, text);
  if (error != 0 && fd == STDOUT_FILENO) g_standard_output_error = error;
}

// What one piece leaves to report: its summary (and transcript) for
// standard output, its failures for standard error.
struct PieceReport {
  PieceAction action = PieceAction::kConvert;
  bool written = false;
  bool interrupted = false;
  std::string out;
  std::string err;
  std::string warnings;                         // on standard error too, but no failure
  std::unique_ptr<TranscriptSpool> transcript;  // shown before `out`, with --each
};

// The site's part of a run: where rows go, and which piece this is.
struct SiteSlot {
  SiteCollector* site = nullptr;  // null: no --html
  size_t index = 0;
};

// One piece alone has its voices converted on every processor; the pieces
// of --each already keep them busy, and one voice has no other to share with.
unsigned VoiceThreads(const CommandLineOptions& options, const PiecePlan& piece) {
  if (options.each || piece.tracks.size() < 2) return 1;
  return static_cast<unsigned>(UsableProcessors());
}

PieceReport RunPiece(const PiecePlan& piece, const CommandLineOptions& options,
                     FurtherOutputs& outputs, ConsoleOutput* transcript_output, SiteSlot slot) {
  PieceReport report;
  NoAnswers no_answers;
  std::optional<Console> transcript;
  if (transcript_output != nullptr) transcript.emplace(*transcript_output, no_answers);
  std::optional<NotationCollector> notation;
  if (!piece.musicxml_path.empty() || slot.site != nullptr) {
    notation.emplace(options.title, options.key);
  }
  // The notation tells of length codes without a note value itself, when
  // it is written.
  PieceWarnings warnings(ExplicitChannels(piece), piece.musicxml_path.empty(),
                         options.tempo_multiplier);
  try {
    // -q drops the warnings, so they need not be gathered.
    PieceMidi midi =
        ConvertPiece(piece, options.tempo_multiplier, transcript ? &*transcript : nullptr,
                     notation ? &*notation : nullptr, VoiceThreads(options, piece),
                     options.quiet ? nullptr : &warnings);
    report.warnings = ScoreWarningLines(warnings.score_warnings());
    std::string failure = WritePieceMidi(piece, midi);
    if (!failure.empty()) {
      report.err = FileReport(piece.midi_path, failure);
      if (slot.site != nullptr) slot.site->PieceFailed(slot.index, piece.midi_path, failure);
      return report;
    }
    report.written = true;
    report.warnings += warnings.ShortNoteLines();
    if (!options.quiet) {
      report.out =
          t2mf::FormatSummary(EscapedName(piece.midi_path), midi.summary, midi.division) + "\n";
    }
    WrittenMidi written{piece, midi, nullptr, {}};
    if (notation) {
      written.notation = &notation->piece();
      written.notation_unusable = notation->unusable();
    }
    report.err = outputs.AfterMidiWritten(written, report.warnings).message();
    if (slot.site != nullptr) {
      report.err += slot.site->PieceWritten(slot.index, midi, written.notation,
                                            written.notation_unusable, report.err);
    }
    // Warnings are no errors: -q, which leaves nothing but errors, drops them.
    if (options.quiet) report.warnings.clear();
  } catch (const RunTimeError& error) {
    report.interrupted = error.is_break();
    if (!report.interrupted) report.err = LocatedReport(error, piece.midi_path);
    if (!options.quiet && !report.interrupted) {
      report.warnings = WarningLinesBefore(warnings.score_warnings(), piece,
                                           DiagnoseFailure(error, piece.midi_path));
    }
    if (!report.interrupted && slot.site != nullptr) {
      slot.site->PieceFailed(slot.index, error, piece.midi_path);
    }
  } catch (const std::bad_alloc&) {
    report.err = FileReport(piece.midi_path, "Out of memory");
    if (slot.site != nullptr) slot.site->PieceFailed(slot.index, piece.midi_path, "Out of memory");
  }
  if (transcript) transcript->Flush();
  return report;
}

// The report of a piece that -u or -n leaves as it is: an up-to-date piece
// said only when it is the run's one piece, a skipped one named.
PieceReport NotConverted(const PiecePlan& piece, const PieceDecision& decision,
                         const CommandLineOptions& options) {
  PieceReport report;
  report.action = decision.action;
  if (options.quiet) return report;
  if (decision.action == PieceAction::kUpToDate && !options.each) {
    report.out = piece.midi_path + ": up to date\n";
  } else if (decision.action == PieceAction::kSkip) {
    report.warnings =
        FileReport(piece.tracks.front().score_path, "skipped, " + decision.existing + " exists");
  }
  return report;
}

bool WantsTranscript(const CommandLineOptions& options) {
  return options.transcript && !options.quiet;
}

// Why --each cannot write into `directory`, empty when it can: told once,
// before any work, rather than for every score.
std::string UnusableDirectory(const std::string& directory) {
  struct stat info;
  if (stat(directory.c_str(), &info) != 0) {
    return errno == ENOENT ? "no such directory" : std::strerror(errno);
  }
  if (!S_ISDIR(info.st_mode)) return "not a directory";
  if (access(directory.c_str(), W_OK | X_OK) != 0) {
    return std::string("cannot write: ") + std::strerror(errno);
  }
  return {};
}

int InterruptedStatus() { return 128 + InterruptSignal(); }

int RunOnePiece(const CommandLineOptions& options, const PiecePlan& piece,
                const PieceDecision& decision, FurtherOutputs& outputs, SiteCollector* site) {
  // Those bytes must come through alone; the summary goes to standard error.
  const bool midi_to_stdout = piece.writes_standard_output;
  // The transcript's buffer is made only for a transcript.
  std::optional<StdoutOutput> output;
  if (WantsTranscript(options) && !midi_to_stdout) output.emplace();
  PieceReport report =
      decision.action == PieceAction::kConvert
          ? RunPiece(piece, options, outputs, output ? &*output : nullptr, {site, 0})
          : NotConverted(piece, decision, options);
  if (output) output->Flush();
  if (report.interrupted) return InterruptedStatus();
  if (report.action != PieceAction::kConvert) {
    Print(STDOUT_FILENO, report.out);
    Print(STDERR_FILENO, report.warnings);
    return report.action == PieceAction::kSkip ? kSkippedStatus : 0;
  }
  Print(midi_to_stdout ? STDERR_FILENO : STDOUT_FILENO, report.out);
  Print(STDERR_FILENO, report.warnings);
  Print(STDERR_FILENO, report.err);
  return report.written && report.err.empty() ? 0 : 1;
}

// The pieces of --each, converted by worker threads in any order and
// reported by the calling thread in the order of the arguments.
class EachRun {
 public:
  EachRun(const CommandLineOptions& options, const std::vector<PiecePlan>& pieces,
          const std::vector<PieceDecision>& decisions, FurtherOutputs& outputs, SiteCollector* site)
      : options_(options),
        pieces_(pieces),
        decisions_(decisions),
        outputs_(outputs),
        site_(site),
        reports_(pieces.size()),
        done_(pieces.size()) {}

  int Run() {
    const size_t workers =
        WorkerCount(options_.jobs > 0 ? static_cast<size_t>(options_.jobs) : 0, pieces_.size());
    std::vector<std::thread> threads;
    StartWorkers(workers, threads);
    if (threads.empty()) {
      // Not even one thread could be had: this one does the work, then reports.
      Work();
    }
    ReportInOrder(std::max<size_t>(1, threads.size()));
    for (std::thread& thread : threads) thread.join();
    if (InterruptSignal() != 0) return InterruptedStatus();
    std::string tally = std::to_string(converted_) + " converted, ";
    if (options_.update) tally += std::to_string(up_to_date_) + " up to date, ";
    if (options_.no_clobber) tally += std::to_string(skipped_) + " skipped, ";
    tally += std::to_string(failed_) + " failed\n";
    if (!options_.quiet) {
      Print(STDOUT_FILENO, tally);
    } else if (failed_ > 0) {
      Print(STDERR_FILENO, tally);
    }
    if (failed_ > 0) return 1;
    return skipped_ > 0 ? kSkippedStatus : 0;
  }

 private:
  // Starts up to `workers` threads; the batch goes on with those that could
  // be started (memory or a thread limit may stop them short).
  void StartWorkers(size_t workers, std::vector<std::thread>& threads) {
    threads.reserve(workers);
    for (size_t i = 0; i < workers; ++i) {
      try {
        threads.emplace_back([this] { Work(); });
      } catch (const std::system_error&) {
        return;
      }
    }
  }

  void Work() {
    for (;;) {
      size_t i = next_.fetch_add(1);
      if (i >= pieces_.size() || InterruptSignal() != 0) break;
      PieceReport report;
      if (decisions_[i].action == PieceAction::kConvert) {
        auto transcript = WantsTranscript(options_) ? std::make_unique<TranscriptSpool>() : nullptr;
        report = RunPiece(pieces_[i], options_, outputs_, transcript.get(), {site_, i});
        report.transcript = std::move(transcript);
      } else {
        report = NotConverted(pieces_[i], decisions_[i], options_);
      }
      bool wake = false;
      {
        std::lock_guard<std::mutex> lock(mutex_);
        reports_[i] = std::move(report);
        done_[i] = true;
        ++finished_;
        wake = ReporterHasWork();
      }
      if (wake) ready_.notify_one();
    }
    {
      std::lock_guard<std::mutex> lock(mutex_);
      ++workers_finished_;
    }
    ready_.notify_all();
  }

  // Whether the reporter, waiting for the piece `awaited_`, must be woken
  // now: that piece is done and has something to show, or a batch of reports
  // waits, or the last piece is done. A report with nothing to show waits
  // for others, so that a run of many small quiet pieces wakes the reporter
  // seldom. REQUIRES: mutex_ held.
  bool ReporterHasWork() const {
    if (!done_[awaited_]) return false;
    const PieceReport& next = reports_[awaited_];
    const bool shows = !next.out.empty() || !next.err.empty() || !next.warnings.empty() ||
                       (next.transcript != nullptr && !next.transcript->empty());
    return shows || finished_ - awaited_ >= kReportBatch || finished_ == pieces_.size();
  }

  void ReportInOrder(size_t workers) {
    previews::ProgressBar bar(
        STDERR_FILENO, previews::ProgressAllowed(STDERR_FILENO, options_.quiet), "converting");
    const bool stdout_is_terminal = isatty(STDOUT_FILENO) == 1;
    const bool bar_shown = previews::ProgressAllowed(STDERR_FILENO, options_.quiet);
    for (size_t i = 0; i < pieces_.size(); ++i) {
      std::unique_lock<std::mutex> lock(mutex_);
      awaited_ = i;
      while (!done_[i] && workers_finished_ < workers) {
        // Only a bar to draw wakes this thread before the piece it waits for.
        if (bar_shown) {
          ready_.wait_for(lock, kProgressTick);
        } else {
          ready_.wait(lock);
        }
        bar.Update(finished_, pieces_.size());
      }
      if (!done_[i]) return;  // interrupted before this piece began
      PieceReport report = std::move(reports_[i]);
      const size_t finished = finished_;
      lock.unlock();
      if (report.interrupted) return;
      // The bar on standard error gives way to anything that reaches the
      // terminal.
      const bool transcript = report.transcript != nullptr && !report.transcript->empty();
      if (!report.err.empty() || !report.warnings.empty() ||
          ((!report.out.empty() || transcript) && stdout_is_terminal)) {
        bar.Erase();
      }
      if (transcript) report.transcript->CopyTo(STDOUT_FILENO);
      Print(STDOUT_FILENO, report.out);
      Print(STDERR_FILENO, report.warnings);
      Print(STDERR_FILENO, report.err);
      Count(report);
      bar.Update(finished, pieces_.size());
    }
  }

  void Count(const PieceReport& report) {
    if (report.action == PieceAction::kUpToDate) {
      ++up_to_date_;
    } else if (report.action == PieceAction::kSkip) {
      ++skipped_;
    } else {
      ++(report.written && report.err.empty() ? converted_ : failed_);
    }
  }

  // The reports with nothing to show that may wait for the reporter.
  static constexpr size_t kReportBatch = 64;

  const CommandLineOptions& options_;
  const std::vector<PiecePlan>& pieces_;
  const std::vector<PieceDecision>& decisions_;
  FurtherOutputs& outputs_;
  SiteCollector* site_;
  std::atomic<size_t> next_ = 0;
  std::mutex mutex_;
  std::condition_variable ready_;
  std::vector<PieceReport> reports_;  // guarded by mutex_, like the two below
  std::vector<bool> done_;
  size_t finished_ = 0;  // pieces done, in any order
  size_t awaited_ = 0;   // the piece the reporter waits for
  size_t workers_finished_ = 0;
  size_t converted_ = 0;
  size_t up_to_date_ = 0;
  size_t skipped_ = 0;
  size_t failed_ = 0;
};

// Tells what the run would write; the exit status is the one known before
// any work.
int DryRun(const std::vector<PiecePlan>& pieces, const std::vector<PieceDecision>& decisions) {
  std::string lines;
  bool skipped = false;
  for (size_t i = 0; i < pieces.size(); ++i) {
    lines += DryRunLines(pieces[i], decisions[i]);
    skipped = skipped || decisions[i].action == PieceAction::kSkip;
  }
  Print(STDOUT_FILENO, lines);
  return skipped ? kSkippedStatus : 0;
}

// Whether a piece that is converted reads standard input.
bool ReadsStandardInput(const std::vector<PiecePlan>& pieces,
                        const std::vector<PieceDecision>& decisions) {
  for (size_t i = 0; i < pieces.size(); ++i) {
    if (decisions[i].action != PieceAction::kConvert) continue;
    for (const TrackPlan& track : pieces[i].tracks) {
      if (IsStandardInput(track.score_path)) return true;
    }
  }
  return false;
}

int RunBatch(const CommandLineOptions& options, const std::vector<PiecePlan>& pieces) {
  if (options.each && !options.directory.empty()) {
    std::string unusable = UnusableDirectory(options.directory);
    if (!unusable.empty()) {
      Print(STDERR_FILENO, FileReport(options.directory, unusable));
      return 1;
    }
  }
  // The SoundFont is loaded before any score is converted: a bad one costs
  // no work and leaves nothing written.
  FurtherOutputs outputs(options);
  const bool sound = std::any_of(pieces.begin(), pieces.end(),
                                 [](const PiecePlan& piece) { return !piece.wav_path.empty(); });
  const output::Status prepared = outputs.Prepare(sound);
  if (!prepared.ok()) {
    Print(STDERR_FILENO, "mus: " + prepared.message() + "\n");
    return 1;
  }
  std::vector<PieceDecision> decisions;
  decisions.reserve(pieces.size());
  for (const PiecePlan& piece : pieces) decisions.push_back(DecidePiece(piece, options));
  if (options.dry_run) return DryRun(pieces, decisions);
  if (ReadsStandardInput(pieces, decisions)) {
    const output::Status taken = TakeStandardInput();
    if (InterruptSignal() != 0) return InterruptedStatus();
    if (!taken.ok()) {
      Print(STDERR_FILENO, FileReport(kStandardInputScore, taken.message()));
      return 1;
    }
  }
  std::optional<SiteCollector> site;
  if (!options.html.empty()) {
    const output::Status site_prepared = site.emplace(options, pieces).Prepare();
    if (!site_prepared.ok()) {
      Print(STDERR_FILENO, "mus: " + site_prepared.message() + "\n");
      return 1;
    }
  }
  SiteCollector* site_pointer = site ? &*site : nullptr;
  const int status =
      options.each ? EachRun(options, pieces, decisions, outputs, site_pointer).Run()
                   : RunOnePiece(options, pieces.front(), decisions.front(), outputs, site_pointer);
  if (!site || InterruptSignal() != 0) return status;
  const output::Status finished = site->Finish();
  if (finished.ok()) return status;
  Print(STDERR_FILENO, "mus: " + finished.message() + "\n");
  return 1;
}

}  // namespace

int RunCommandLineMode(const CommandLineOptions& options, const std::vector<PiecePlan>& pieces) {
  CatchInterrupts();
  try {
    const int status = RunBatch(options, pieces);
    if (const int error = g_standard_output_error.load()) {
      Print(STDERR_FILENO,
            std::string("mus: standard output: cannot write: ") + std::strerror(error) + "\n");
      return status == 0 ? 1 : status;
    }
    return status;
  } catch (const std::bad_alloc&) {
    // Each piece reports its own; this is memory the run itself could not have.
    Print(STDERR_FILENO, "mus: Out of memory\n");
    return 1;
  }
}

}  // namespace mus
