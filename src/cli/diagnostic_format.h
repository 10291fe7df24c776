// The forms diagnostics are printed in: the one compilers use and editors
// parse ("file:line:column: error: message", the line, a caret line under
// the columns at fault), one JSON object per line for tools, and the
// summary line. Requires diagnostics as CheckPiece makes them.
#pragma once

#include <cstddef>
#include <string>

#include "cli/diagnostic.h"

namespace mus {

// "PATH:LINE:COLUMN: error: MESSAGE\n", then the line indented by four
// blanks and a caret line "^~~" under the columns at fault, when the line
// is known. Control bytes of the path and the line are shown escaped, and
// the caret follows them.
std::string FormatDiagnostic(const Diagnostic& diagnostic);

// The same as a prefix of a command-line message: "mus: PATH:LINE:COLUMN:
// warning: MESSAGE\n", one line, for standard error.
std::string FormatWarningLine(const Diagnostic& diagnostic);

// One JSON object and "\n": file, line, column, end_column, severity,
// code, message, line_text (null when unknown). Bytes that are no UTF-8
// are written as the code points of their values.
std::string FormatDiagnosticJson(const Diagnostic& diagnostic);

// "2 errors, 1 warning in 3 files\n".
std::string FormatSummary(size_t errors, size_t warnings, size_t files);

}  // namespace mus
