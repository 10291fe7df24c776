/*
 * Turns a RunTimeError into a Diagnostic: the score, line and columns it points at, a code and a
 * readable message. LineOf decides whether there is a score line to point into, and CauseOf picks
 * an explanation from the error's message text and that line's first letter. DiagnoseFailure
 * assembles the result, while HasPlainReason repeats the same choice to tell whether a reason was
 * worked out here. Nothing is kept between calls.
 */
#include "cli/diagnostic.h"

#include <algorithm>

#include "t2mf/quoted_field.h"

namespace mus {

namespace {

// The columns a failure points at, its code, and the reason that replaces
// the failure's detail (empty: the detail stands).
struct Cause {
  // Counted from 1, both ends inclusive; both are 0 when there is no score line.
  int column = 1;
  int end_column = 1;
  std::string code;
  std::string reason;
};

// At least 1, so that an empty line still gives the valid range 1 to 1.
int Width(std::string_view line) { return std::max(1, static_cast<int>(line.size())); }

std::string ColumnsText(int first, int last) {
  if (first == last) return "column " + std::to_string(first);
  return "columns " + std::to_string(first) + "-" + std::to_string(last);
}

// Empty text is not a number, so a missing length code is reported as "is not a number".
bool AllDigits(std::string_view text) {
  return !text.empty() && text.find_first_not_of("0123456789") == std::string_view::npos;
}

// Columns of a line, from 1, both inclusive.
struct Columns {
  int first = 1;
  int last = 1;
};

// Where the length code of a note line stands: columns 2-3 of an L line,
// 4-5 of an M line, the last two characters of a P line. None for the
// other kinds, which keep the length code of the line before.
std::optional<Columns> LengthField(std::string_view line) {
  if (line.empty()) return std::nullopt;
  const int size = static_cast<int>(line.size());
  Columns field;
  switch (line.front()) {
    case 'L':
      field = {2, std::min(3, size)};
      break;
    case 'M':
      field = {4, std::min(5, size)};
      break;
    case 'P':
      // Counted from the end: a P line of 4 characters gives columns 3-4, and a lone "P" gives
      // column 1.
      field = {std::max(1, size - 1), size};
      break;
    default:
      return std::nullopt;
  }
  // A lone "L" gives first 2 but last 1; raising last to 2 points just past the end instead of
  // leaving a reversed range.
  field.last = std::max(field.first, field.last);
  return field;
}

Cause ZeroLengthCause(std::string_view line) {
  // One closing "$" is dropped first, because a P line's field is counted from the end: "P08$"
  // must give columns 2-3, not 3-4.
  if (!line.empty() && line.back() == '$') line.remove_suffix(1);
  const std::optional<Columns> field = LengthField(line);
  if (!field) {
    std::string kind =
        line.empty() ? "an empty line" : "\"" + std::string(line.substr(0, 1)) + "\"";
    return {1, 1, "length-code-zero",
            kind +
                " starts no note line (L, M or P, in upper case), and no length code came "
                "before it"};
  }
  const auto first = static_cast<size_t>(field->first - 1);
  // The check keeps substr from throwing on a line that ends before its field, such as a lone "M",
  // whose field starts at offset 3.
  const std::string_view text =
      first < line.size() ? line.substr(first, static_cast<size_t>(field->last) - first) : "";
  // Relies on CauseOf coming here only for "Division by zero", so a field of digits alone is taken
  // to be 0.
  const std::string_view what = AllDigits(text) ? "is 0" : "is not a number";
  return {field->first, field->last, "length-code-zero",
          "length code " + t2mf::Quoted(text) + " in " + ColumnsText(field->first, field->last) +
              " " + std::string(what)};
}

// Expects an L or M line, as CauseOf ensures; whatever is not M is described as L.
Cause ShortLineCause(std::string_view line) {
  std::string_view needs = line.starts_with('M') ? "an M line needs at least 9 characters"
                                                 : "an L line needs at least 5 characters";
  return {1, Width(line), "short-note-line",
          std::string(needs) + ", this one has " + std::to_string(line.size())};
}

// A refused note stands in its octave and pitch columns, a refused
// division in the tempo field, a refused time signature in the bar length.
Cause RefusalCause(const RunTimeError& error, std::string_view line) {
  const int size = Width(line);
  // The whole line is marked unless a case below narrows it. The reason stays empty, so the
  // error's own detail is shown.
  Cause cause{1, size, "event-line-refused", ""};
  const std::string& detail = error.detail();
  if (detail.starts_with("note ") && line.starts_with('L') && size >= 5) {
    cause.column = 5;
  } else if (detail.starts_with("note ") && line.starts_with('M') && size >= 9) {
    // Leaves out the last two columns: 12 characters give 7-10. The minimum of 9 keeps the end
    // from falling before column 7.
    cause = {7, size - 2, cause.code, ""};
  } else if (detail.starts_with("division ")) {
    // The last eight columns: a line of 20 characters gives 13-20, and one shorter than eight is
    // marked from column 1.
    cause.column = std::max(1, size - 7);
  } else if (detail.starts_with("numerator ") || detail.starts_with("denominator ")) {
    cause.end_column = std::min(5, size);
  }
  return cause;
}

// Matches the message text exactly; a message worded differently falls through to the general
// code.
std::string CodeOf(const std::string& message) {
  if (message == "Out of string space") return "missing-end";
  if (message == "Overflow") return "overflow";
  if (message == "Event line refused") return "event-line-refused";
  return "run-time-error";
}

Cause CauseOf(const RunTimeError& error, const std::optional<std::string>& line) {
  // Must come first, as the cases below read the line.
  if (!line) return {0, 0, CodeOf(error.message()), ""};
  if (error.message() == "Division by zero") return ZeroLengthCause(*line);
  // On other kinds of line this message gets the general code and the whole line's columns.
  if (error.message() == "Illegal function call" &&
      (line->starts_with('L') || line->starts_with('M'))) {
    return ShortLineCause(*line);
  }
  if (error.message() == "Event line refused") return RefusalCause(error, *line);
  return {1, Width(*line), CodeOf(error.message()), ""};
}

// A location may name a score without a line; a line number of 0 or less counts as none.
std::optional<std::string> LineOf(const RunTimeError& error) {
  const std::optional<ScoreLocation>& location = error.location();
  if (!location || location->line_number <= 0) return std::nullopt;
  return location->line;
}

}  // namespace

// `path` is used only when the error has no location. A worked-out reason takes the place of the
// detail, as in "Illegal function call: an L line needs at least 5 characters, this one has 3".
Diagnostic DiagnoseFailure(const RunTimeError& error, std::string_view path) {
  const std::optional<ScoreLocation>& location = error.location();
  const std::optional<std::string> line = LineOf(error);
  Cause cause = CauseOf(error, line);
  Diagnostic diagnostic;
  diagnostic.path = location ? location->score_path : std::string(path);
  diagnostic.line = location ? location->line_number : 0;
  diagnostic.column = cause.column;
  diagnostic.end_column = cause.end_column;
  diagnostic.code = cause.code;
  diagnostic.message = error.message();
  const std::string& reason = cause.reason.empty() ? error.detail() : cause.reason;
  if (!reason.empty()) diagnostic.message += ": " + reason;
  diagnostic.line_text = line;
  return diagnostic;
}

// True for zero length codes and short lines; false for refused event lines, even when the error
// carries a detail.
bool HasPlainReason(const RunTimeError& error) {
  const std::optional<std::string> line = LineOf(error);
  return !CauseOf(error, line).reason.empty();
}

}  // namespace mus
