// Problems found in score files, as data: where they stand (file, line,
// columns), how bad they are, a stable code and words a user acts on.
// Requires nothing; the formats that print them are in diagnostic_format.h.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "runtime/run_time_error.h"

namespace mus {

enum class Severity { kError, kWarning };

struct Diagnostic {
  std::string path;    // the score file as the command line names it
  int64_t line = 0;    // from 1; 0: the file as a whole
  int column = 0;      // from 1; 0: no column (the line is unknown)
  int end_column = 0;  // the last column at fault, inclusive
  Severity severity = Severity::kError;
  std::string code;                      // stable, for scripts: "length-code-zero"
  std::string message;                   // for errors the conversion's message first
  std::optional<std::string> line_text;  // the line as read, when known
};

// The failure of a conversion as a diagnostic: the run-time message first,
// then a plain reason where the message alone misleads (a length code that
// is no number), else the failure's own detail. `path` names the file when
// the failure carries no location.
Diagnostic DiagnoseFailure(const RunTimeError& error, std::string_view path);

// True when DiagnoseFailure put a reason of its own in place of the
// failure's detail: the reason quotes the field at fault, so a report need
// not quote the whole line as well.
bool HasPlainReason(const RunTimeError& error);

}  // namespace mus
