// mus with score files on its command line: one piece of all of them, or
// with --each one MIDI file per score, converted in parallel. Reports go
// to standard output (summaries, transcripts) and standard error (errors,
// the progress bar).
#pragma once

#include <vector>

#include "cli/cli_options.h"
#include "cli/job_plan.h"

namespace mus {

// Converts the planned pieces (with -u or -n only those that need it; with
// --dry-run none, telling what would be written). Returns the exit status:
// 0 when every piece was written or up to date, 1 when any failed, 3 when
// none failed but -n skipped one, 128 + the signal when interrupted.
int RunCommandLineMode(const CommandLineOptions& options, const std::vector<PiecePlan>& pieces);

}  // namespace mus
