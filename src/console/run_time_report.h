// The end of a failed run: the report line ("Overflow in module MUS      at
// address 0A1F:03C4"), the files closed, and on a terminal the key wait.
#pragma once

#include <functional>

#include "console/console.h"
#include "runtime/run_time_error.h"

namespace mus {

// Exit status of a run that ended through the report, and through Ctrl+C.
constexpr int kFailedRunStatus = 1;
constexpr int kBreakStatus = 130;

// Writes the report for `error`, then calls `close_all_files`; when
// `wait_for_key` is set (standard input and output are both terminals) shows
// "Hit any key to return to system" and calls it. Returns the exit status.
int ReportRunTimeError(Console& console, const RunTimeError& error,
                       const std::function<void()>& close_all_files,
                       const std::function<void()>& wait_for_key);

}  // namespace mus
