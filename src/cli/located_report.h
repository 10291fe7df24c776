// The command-line mode's report of a failure, one line on standard error:
// "mus: PATH:LINE:COLUMN: MESSAGE: reason or detail: "the score line"",
// with the parts that are known; bytes that would break the line, in the
// line and in file names, are shown escaped.
#pragma once

#include <string>
#include <string_view>

#include "runtime/run_time_error.h"

namespace mus {

// The report line of `error`, ending in "\n". `path` names the file when
// the error carries no location of its own. The score line is quoted
// unless a plain reason already quotes the field at fault.
std::string LocatedReport(const RunTimeError& error, std::string_view path);

// "mus: PATH: what\n", for failures outside the conversion (writing the
// MIDI file).
std::string FileReport(std::string_view path, std::string_view what);

// `name` with its control bytes and DEL escaped (\r, \t, \x1b), as every
// message of both programs shows a file name, so that it cannot break or
// colour the line that shows it; other bytes (UTF-8 names) stay as they are.
std::string EscapedName(std::string_view name);

}  // namespace mus
