// The command-line mode's report of a failure, one line on standard error:
// "mus: PATH:LINE: MESSAGE: detail: "the score line"", with the parts that
// are known; bytes that would break the line are shown escaped.
#pragma once

#include <string>
#include <string_view>

#include "runtime/run_time_error.h"

namespace mus {

// The report line of `error`, ending in "\n". `path` names the file when
// the error carries no location of its own.
std::string LocatedReport(const RunTimeError& error, std::string_view path);

// "mus: PATH: what\n", for failures outside the conversion (writing the
// MIDI file).
std::string FileReport(std::string_view path, std::string_view what);

}  // namespace mus
