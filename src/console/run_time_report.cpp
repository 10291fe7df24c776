/*
 * Prints why a run ended, has the files closed, optionally waits for a key and picks the exit
 * status.
 */
#include "console/run_time_report.h"

#include <string>

namespace mus {

namespace {
constexpr std::string_view kModuleName = "MUS     ";
}

int ReportRunTimeError(Console& console, const RunTimeError& error,
                       const std::function<void()>& close_all_files,
                       const std::function<void()>& wait_for_key) {
  if (error.is_break()) {
    console.WriteWrapped(error.message());
  } else {
    console.NewLine();
    std::string line = error.message() + " in module " + std::string(kModuleName) + " at address " +
                       error.Address();
    console.WriteWrapped(line);
    console.NewLine();
  }
  // Runs before the wait, so the files don't stay open until a key comes.
  close_all_files();
  if (wait_for_key) {
    console.NewLine();
    console.WriteWrapped("Hit any key to return to system");
    console.Flush();
    wait_for_key();
    console.NewLine();
  } else if (error.is_break()) {
    // A break's message still lacks its line end here; the error report wrote its own.
    console.NewLine();
  }
  console.Flush();
  return error.is_break() ? kBreakStatus : kFailedRunStatus;
}

}  // namespace mus
