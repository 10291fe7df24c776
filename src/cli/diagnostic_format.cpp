/*
 * Turns diagnostics into strings for people and for tools; it prints nothing and keeps no state.
 * The two text forms share Place and SeverityName, and the longer one adds the quoted line and a
 * caret line that is measured through the same escaping as the quoted line, so the two stay
 * aligned. The JSON form takes the raw path, message and line through JsonString instead, so a
 * tool gets the text without the terminal escapes.
 */
#include "cli/diagnostic_format.h"

#include <algorithm>
#include <cstdio>

#include "cli/located_report.h"

namespace mus {

namespace {

constexpr std::string_view kIndent = "    ";

std::string_view SeverityName(Severity severity) {
  return severity == Severity::kError ? "error" : "warning";
}

// The column is added only behind a known line: "a.mus", "a.mus:4" or "a.mus:4:2".
std::string Place(const Diagnostic& diagnostic) {
  std::string place = EscapedName(diagnostic.path);
  if (diagnostic.line > 0) {
    place += ":" + std::to_string(diagnostic.line);
    if (diagnostic.column > 0) place += ":" + std::to_string(diagnostic.column);
  }
  return place;
}

// The caret line under columns `column` to `end_column` of `line`, as the
// escaped line shows them.
std::string CaretLine(std::string_view line, int column, int end_column) {
  // Columns count from 1 and offsets from 0. Both ends are held to the line's size because substr
  // throws on a start past the end: column 7 of the five bytes "L04O4" gives 5 and 5, an empty
  // field just behind the text.
  const auto first = std::min(line.size(), static_cast<size_t>(column - 1));
  const auto last = std::min(line.size(), static_cast<size_t>(std::max(column, end_column)));
  // The escaped prefix is measured, not the raw one: a tab before column 2 is shown as two
  // characters, so the caret moves two places. The width is at least 1, which keeps width - 1
  // below from wrapping round.
  const size_t offset = EscapedName(line.substr(0, first)).size();
  const size_t width = std::max<size_t>(1, EscapedName(line.substr(first, last - first)).size());
  return std::string(kIndent) + std::string(offset, ' ') + "^" + std::string(width - 1, '~');
}

// Gives 2 to 4 for a lead byte followed by enough continuation bytes (10xxxxxx), else 0. The
// sequence must fit in the text before the loop reads it, so a lone 0xE9 at the end gives 0.
int Utf8SequenceLength(std::string_view text, size_t at) {
  const auto lead = static_cast<unsigned char>(text[at]);
  int length = 0;
  if (lead >= 0xC2 && lead <= 0xDF) length = 2;
  if (lead >= 0xE0 && lead <= 0xEF) length = 3;
  if (lead >= 0xF0 && lead <= 0xF4) length = 4;
  if (length == 0 || at + static_cast<size_t>(length) > text.size()) return 0;
  for (int i = 1; i < length; ++i) {
    if ((static_cast<unsigned char>(text[at + static_cast<size_t>(i)]) & 0xC0) != 0x80) return 0;
  }
  return length;
}

std::string JsonString(std::string_view text) {
  std::string json = "\"";
  for (size_t i = 0; i < text.size(); ++i) {
    const auto byte = static_cast<unsigned char>(text[i]);
    if (byte == '"' || byte == '\\') {
      json += '\\';
      json += static_cast<char>(byte);
    } else if (byte >= 0x80) {
      const int length = Utf8SequenceLength(text, i);
      if (length > 0) {
        json.append(text.substr(i, static_cast<size_t>(length)));
        // The loop's own ++i takes the last byte of the sequence, so a two-byte character moves i
        // by one here.
        i += static_cast<size_t>(length) - 1;
      } else {
        char escape[8];
        std::snprintf(escape, sizeof escape, "\\u%04x", byte);
        json += escape;
      }
    } else if (byte < 0x20 || byte == 0x7F) {
      char escape[8];
      std::snprintf(escape, sizeof escape, "\\u%04x", byte);
      json += escape;
    } else {
      json += static_cast<char>(byte);
    }
  }
  return json + "\"";
}

std::string Counted(size_t count, std::string_view one) {
  return std::to_string(count) + " " + std::string(one) + (count == 1 ? "" : "s");
}

}  // namespace

std::string FormatDiagnostic(const Diagnostic& diagnostic) {
  std::string text = Place(diagnostic) + ": " + std::string(SeverityName(diagnostic.severity)) +
                     ": " + diagnostic.message + "\n";
  // CaretLine subtracts 1 from the column, so it must not be reached with column 0.
  if (diagnostic.line_text && diagnostic.column > 0) {
    text += std::string(kIndent) + EscapedName(*diagnostic.line_text) + "\n";
    text += CaretLine(*diagnostic.line_text, diagnostic.column, diagnostic.end_column) + "\n";
  }
  return text;
}

std::string FormatWarningLine(const Diagnostic& diagnostic) {
  return "mus: " + Place(diagnostic) + ": " + std::string(SeverityName(diagnostic.severity)) +
         ": " + diagnostic.message + "\n";
}

std::string FormatDiagnosticJson(const Diagnostic& diagnostic) {
  std::string json = "{\"file\":" + JsonString(diagnostic.path);
  json += ",\"line\":" + std::to_string(diagnostic.line);
  json += ",\"column\":" + std::to_string(diagnostic.column);
  json += ",\"end_column\":" + std::to_string(diagnostic.end_column);
  json += ",\"severity\":\"" + std::string(SeverityName(diagnostic.severity)) + "\"";
  json += ",\"code\":" + JsonString(diagnostic.code);
  json += ",\"message\":" + JsonString(diagnostic.message);
  // A known but empty line gives "", which a reader can tell from null.
  json += ",\"line_text\":" + (diagnostic.line_text ? JsonString(*diagnostic.line_text) : "null");
  return json + "}\n";
}

std::string FormatSummary(size_t errors, size_t warnings, size_t files) {
  return Counted(errors, "error") + ", " + Counted(warnings, "warning") + " in " +
         Counted(files, "file") + "\n";
}

}  // namespace mus
