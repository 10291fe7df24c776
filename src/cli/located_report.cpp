/*
 * Builds the report lines as strings and leaves the writing to the caller. What is known of a
 * failure comes from DiagnoseFailure, and paths go through EscapedName in both kinds of report.
 */
#include "cli/located_report.h"

#include "cli/diagnostic.h"
#include "output/shown_name.h"
#include "t2mf/quoted_field.h"

namespace mus {

std::string LocatedReport(const RunTimeError& error, std::string_view path) {
  const Diagnostic diagnostic = DiagnoseFailure(error, path);
  std::string report = "mus: " + EscapedName(diagnostic.path);
  if (diagnostic.line > 0) {
    report += ":" + std::to_string(diagnostic.line);
    if (diagnostic.column > 0) report += ":" + std::to_string(diagnostic.column);
  }
  report += ": " + diagnostic.message;
  if (diagnostic.line_text && !HasPlainReason(error)) {
    report += ": " + t2mf::Quoted(*diagnostic.line_text);
  }
  return report + "\n";
}

std::string FileReport(std::string_view path, std::string_view what) {
  return "mus: " + EscapedName(path) + ": " + std::string(what) + "\n";
}

std::string EscapedName(std::string_view name) { return output::ShownName(name); }

}  // namespace mus
