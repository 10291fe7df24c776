/*
 * Checks the planned pieces one after another and turns the counts of their problems into an exit
 * status. Standard input is taken in first when a score names it. Each piece's problems are
 * printed before the next piece is checked, while the totals gather in a Tally, from which the
 * summary and the status are drawn at the end.
 */
#include "cli/check_mode.h"

#include <unistd.h>

#include <set>
#include <string>

#include "cli/check_piece.h"
#include "cli/diagnostic_format.h"
#include "cli/interrupt.h"
#include "cli/located_report.h"
#include "cli/stdin_score.h"
#include "runtime/run_time_error.h"
#include "runtime/write_all.h"

namespace mus {

namespace {

void Print(std::string_view text, int fd = STDOUT_FILENO) { WriteAll(fd, text); }

struct Tally {
  size_t errors = 0;
  size_t warnings = 0;
};

Tally PrintProblems(const CommandLineOptions& options, const std::vector<Diagnostic>& problems) {
  Tally tally;
  std::string text;
  for (const Diagnostic& problem : problems) {
    ++(problem.severity == Severity::kError ? tally.errors : tally.warnings);
    text += options.json ? FormatDiagnosticJson(problem) : FormatDiagnostic(problem);
  }
  Print(text);
  return tally;
}

size_t ScoreFileCount(const std::vector<PiecePlan>& pieces) {
  // A set, so a score used by several tracks or pieces counts once: a, b and a again give 2.
  std::set<std::string> paths;
  for (const PiecePlan& piece : pieces) {
    for (const TrackPlan& track : piece.tracks) paths.insert(track.score_path);
  }
  return paths.size();
}

bool ReadsStandardInput(const std::vector<PiecePlan>& pieces) {
  for (const PiecePlan& piece : pieces) {
    for (const TrackPlan& track : piece.tracks) {
      if (IsStandardInput(track.score_path)) return true;
    }
  }
  return false;
}

}  // namespace

int RunCheckMode(const CommandLineOptions& options, const std::vector<PiecePlan>& pieces) {
  CatchInterrupts();
  // Must come before the first check, since CheckPiece goes through a piece's scores twice and a
  // pipe can be read only once.
  if (ReadsStandardInput(pieces)) {
    const output::Status taken = TakeStandardInput();
    // Asked before the status, so an interrupted read ends as 130 for SIGINT (128 + 2) and not as
    // a failed one.
    if (InterruptSignal() != 0) return 128 + InterruptSignal();
    if (!taken.ok()) {
      Print(FileReport(kStandardInputScore, taken.message()), STDERR_FILENO);
      return 1;
    }
  }
  Tally total;
  try {
    for (const PiecePlan& piece : pieces) {
      Tally tally = PrintProblems(options, CheckPiece(piece, options.tempo_multiplier));
      total.errors += tally.errors;
      total.warnings += tally.warnings;
    }
  } catch (const RunTimeError& error) {
    if (!error.is_break()) throw;
    return 128 + InterruptSignal();
  }
  if (!options.quiet && !options.json) {
    Print(FormatSummary(total.errors, total.warnings, ScoreFileCount(pieces)));
  }
  const bool failed = total.errors > 0 || (options.strict && total.warnings > 0);
  return failed ? 1 : 0;
}

}  // namespace mus
