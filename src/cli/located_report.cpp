#include "cli/located_report.h"

#include <cstdio>

namespace mus {

namespace {

// A score line as it was read, quoted: control bytes, DEL and bytes above
// 126 as escapes, so the report stays one readable line.
std::string Quoted(std::string_view line) {
  std::string quoted = "\"";
  for (char c : line) {
    auto byte = static_cast<unsigned char>(c);
    if (byte == '\r') {
      quoted += "\\r";
    } else if (byte == '\t') {
      quoted += "\\t";
    } else if (byte < 32 || byte >= 127) {
      char escape[8];
      std::snprintf(escape, sizeof escape, "\\x%02x", byte);
      quoted += escape;
    } else {
      quoted += c;
    }
  }
  return quoted + "\"";
}

}  // namespace

std::string LocatedReport(const RunTimeError& error, std::string_view path) {
  std::string report = "mus: ";
  const std::optional<ScoreLocation>& location = error.location();
  report += location ? std::string_view(location->score_path) : path;
  if (location && location->line_number > 0) {
    report += ":" + std::to_string(location->line_number);
  }
  report += ": " + error.message();
  if (!error.detail().empty()) report += ": " + error.detail();
  if (location && location->line_number > 0 && location->line) {
    report += ": " + Quoted(*location->line);
  }
  return report + "\n";
}

std::string FileReport(std::string_view path, std::string_view what) {
  return "mus: " + std::string(path) + ": " + std::string(what) + "\n";
}

}  // namespace mus
