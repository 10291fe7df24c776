#include "score/note_line.h"

#include "runtime/number.h"
#include "runtime/text_ops.h"
#include "runtime/text_to_number.h"

namespace mus {

namespace {

// The floor of the number that the text-to-number rule reads in `columns`.
float LengthCode(std::string_view columns) { return Store(Floor(TextToNumber(columns))); }

// A digit character gives its value; anything else, or nothing, gives 0.
float OctaveDigit(std::string_view column) {
  bool is_digit = column.size() == 1 && column[0] >= '0' && column[0] <= '9';
  return is_digit ? static_cast<float>(column[0] - '0') : 0.0F;
}

// A pitch text that ends in "." loses that one point and makes the note dotted.
void ApplyDotRule(std::string& pitch_text, NoteFields& fields) {
  if (!pitch_text.empty() && pitch_text.back() == '.') {
    pitch_text.pop_back();
    fields.dot_factor = 1.5f;
  }
}

// The kind that the first character of the line gives.
NoteKind LineKind(const std::string& line) {
  if (line.empty()) return NoteKind::kOther;
  switch (line.front()) {
    case 'P':
      return NoteKind::kRest;
    case 'M':
      return NoteKind::kLegato;
    case 'L':
      return NoteKind::kNote;
    default:
      return NoteKind::kOther;
  }
}

long Length(const std::string& text) { return static_cast<long>(text.size()); }

// `line` becomes its own right or left part, with the text operations' rules.
void KeepRightPart(std::string& line, long count, Where where = Where::current()) {
  line.erase(0, line.size() - RightPart(line, count, where).size());
}

void KeepLeftPart(std::string& line, long count, Where where = Where::current()) {
  line.resize(LeftPart(line, count, where).size());
}

}  // namespace

void ParseNoteLine(std::string& current_line, float track_volume, NoteFields& fields) {
  if (!current_line.empty() && current_line.back() == '$') current_line.pop_back();
  fields.line_kind = LineKind(current_line);
  if (fields.line_kind == NoteKind::kRest) {
    fields.note_velocity = 0;
    fields.length_code = LengthCode(RightPart(current_line, 2));
    fields.octave_digit = 4;
    current_line = "A";
    fields.note_kind = NoteKind::kRest;
  } else if (fields.line_kind == NoteKind::kLegato) {
    fields.note_velocity = track_volume;
    fields.length_code = LengthCode(MiddlePart(current_line, 4, 2));
    fields.octave_digit = OctaveDigit(MiddlePart(current_line, 7, 1));
    KeepRightPart(current_line, Length(current_line) - 7);
    KeepLeftPart(current_line, Length(current_line) - 2);
    ApplyDotRule(current_line, fields);
    fields.note_kind = NoteKind::kLegato;
  } else if (fields.line_kind == NoteKind::kNote) {
    fields.note_velocity = track_volume;
    fields.length_code = LengthCode(MiddlePart(current_line, 2, 2));
    fields.octave_digit = OctaveDigit(MiddlePart(current_line, 5, 1));
    KeepRightPart(current_line, Length(current_line) - 5);
    ApplyDotRule(current_line, fields);
    fields.note_kind = NoteKind::kNote;
  }
}

}  // namespace mus
