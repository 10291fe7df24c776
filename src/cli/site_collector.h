// The site of --html in the command-line mode: prepared before any piece
// is converted, a row and a page added as each piece finishes (from any
// thread), the index written once at the end, with the rows in the order
// of the plan. Each row holds the problems --check finds in its piece.
// Requires a plan made with PlanSite().
#pragma once

#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "cli/cli_options.h"
#include "cli/diagnostic.h"
#include "cli/job_plan.h"
#include "cli/piece_conversion.h"
#include "notation/notation_model.h"
#include "output/status.h"
#include "pages/site_writer.h"
#include "runtime/run_time_error.h"

namespace mus {

class SiteCollector {
 public:
  // The site goes to options.html; its pieces are converted with the
  // options' tempo multiplier and named with their title.
  SiteCollector(const CommandLineOptions& options, const std::vector<PiecePlan>& pieces)
      : writer_(options.html),
        pieces_(pieces),
        tempo_multiplier_(options.tempo_multiplier),
        title_option_(options.title),
        rows_(pieces.size()) {}

  // Finds verovio's toolkit, creates the folder and writes the shared files.
  output::Status Prepare();

  // Adds the page of piece `index`, written as `midi` with `notation` (null
  // when it has none; `unusable` says why it cannot be written, empty when
  // it can). `failures` holds the report lines of the piece's other
  // outputs, shown as its errors. Returns report lines of what failed.
  std::string PieceWritten(size_t index, const PieceMidi& midi, const notation::Piece* notation,
                           const std::string& unusable, const std::string& failures);

  // Adds piece `index` as failed with `error`; `path` names the file when
  // the error carries no place of its own.
  void PieceFailed(size_t index, const RunTimeError& error, std::string_view path);
  // Adds piece `index` as failed at `path` with `what`.
  void PieceFailed(size_t index, std::string_view path, std::string_view what);

  // Writes the index of the pieces added.
  output::Status Finish();

 private:
  pages::PieceRow StartRow(size_t index) const;
  // The problems of piece `index` as --check finds them, but for `failure`
  // (the conversion's own, told already).
  std::vector<pages::SiteMessage> CheckedMessages(size_t index, const Diagnostic* failure) const;
  void Keep(size_t index, pages::PieceRow row);

  pages::SiteWriter writer_;
  const std::vector<PiecePlan>& pieces_;
  float tempo_multiplier_;
  std::string title_option_;
  std::mutex mutex_;
  std::vector<std::optional<pages::PieceRow>> rows_;  // guarded by mutex_
};

}  // namespace mus
