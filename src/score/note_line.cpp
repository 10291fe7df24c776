#include "score/note_line.h"

#include "runtime/number.h"
#include "runtime/text_ops.h"
#include "runtime/text_to_number.h"

namespace mus {

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// SetLengthCode for columns that are not two digits, by the text-to-number
// rule: out of line, so that the usual line sets up no frame for it. A
// failed reading changes neither field.
[[gnu::noinline]] void SetReadLengthCode(std::string_view columns, NoteFields& fields) {
  const float code = Store(Floor(TextToNumber(columns)));
  fields.length_code = code;
  fields.plain_length_code = NoteFields::kNotPlain;
}

// Sets the length code of two digit columns: their number, and a plain
// length code when not 00.
void SetTwoDigitLengthCode(char tens, char ones, NoteFields& fields) {
  const int code = (tens - '0') * 10 + (ones - '0');
  fields.length_code = static_cast<float>(code);
  fields.plain_length_code = code >= 1 ? static_cast<int8_t>(code) : NoteFields::kNotPlain;
}

// Sets the length code: the floor of the number that the text-to-number
// rule reads in `columns`. Two digits, as nearly every line has them, are
// that number at once.
void SetLengthCode(std::string_view columns, NoteFields& fields) {
  if (columns.size() == 2 && IsDigit(columns[0]) && IsDigit(columns[1])) {
    SetTwoDigitLengthCode(columns[0], columns[1], fields);
    return;
  }
  SetReadLengthCode(columns, fields);
}

// Sets the octave digit to `digit` (0 to 9), in both of its forms.
[[gnu::always_inline]] inline void SetOctaveDigitValue(int digit, NoteFields& fields) {
  fields.octave_digit = static_cast<float>(digit);
  fields.plain_octave_digit = static_cast<uint8_t>(digit);
}

// Sets the octave digit: a digit character gives its value; anything else,
// or nothing, gives 0.
void SetOctaveDigit(std::string_view column, NoteFields& fields) {
  const bool is_digit = column.size() == 1 && IsDigit(column[0]);
  SetOctaveDigitValue(is_digit ? column[0] - '0' : 0, fields);
}

// A pitch text that ends in "." loses that one point and makes the note dotted.
std::string_view ApplyDotRule(std::string_view pitch_text, NoteFields& fields) {
  if (!pitch_text.empty() && pitch_text.back() == '.') {
    pitch_text.remove_suffix(1);
    fields.dot_factor = 1.5f;
  }
  return pitch_text;
}

// The kind that the first character of the line gives.
NoteKind LineKind(std::string_view line) {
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

long Length(std::string_view text) { return static_cast<long>(text.size()); }

// Where the columns of an L or M line stand (0-based): the length code's two
// digits, the octave digit, the pitch text, and how many columns follow it.
struct NoteColumns {
  size_t length_code;
  size_t octave_digit;
  size_t pitch_text;
  size_t after_pitch;
};
constexpr NoteColumns kNoteColumns{1, 4, 5, 0};
constexpr NoteColumns kLegatoColumns{3, 6, 7, 2};

// True for the usual line: long enough for every column, and digits where
// the length code and the octave digit stand.
bool IsUsualLine(std::string_view line, const NoteColumns& columns) {
  return line.size() >= columns.pitch_text + columns.after_pitch &&
         IsDigit(line[columns.length_code]) && IsDigit(line[columns.length_code + 1]) &&
         IsDigit(line[columns.octave_digit]);
}

// Takes apart a usual L or M line in one pass: what the general parse gives
// such a line, without its tests for the columns that are missing or not
// digits. Inline in each of its two uses, whose columns are then constants.
[[gnu::always_inline]] inline std::string_view ParseUsualLine(std::string_view line,
                                                              float track_volume,
                                                              const NoteColumns& columns,
                                                              NoteKind kind, NoteFields& fields) {
  fields.line_kind = kind;
  fields.note_velocity = track_volume;
  SetTwoDigitLengthCode(line[columns.length_code], line[columns.length_code + 1], fields);
  SetOctaveDigitValue(line[columns.octave_digit] - '0', fields);
  fields.note_kind = kind;
  const size_t pitch_size = line.size() - columns.pitch_text - columns.after_pitch;
  return ApplyDotRule(line.substr(columns.pitch_text, pitch_size), fields);
}

}  // namespace

std::string_view ParseNoteLine(std::string_view line, float track_volume, NoteFields& fields) {
  std::string_view kept = line;
  if (!kept.empty() && kept.back() == '$') kept.remove_suffix(1);
  if (!kept.empty()) {
    if (kept.front() == 'L' && IsUsualLine(kept, kNoteColumns)) {
      return ParseUsualLine(kept, track_volume, kNoteColumns, NoteKind::kNote, fields);
    }
    if (kept.front() == 'M' && IsUsualLine(kept, kLegatoColumns)) {
      return ParseUsualLine(kept, track_volume, kLegatoColumns, NoteKind::kLegato, fields);
    }
  }
  return ParseNoteLineByColumns(line, track_volume, fields);
}

std::string_view ParseNoteLineByColumns(std::string_view line, float track_volume,
                                        NoteFields& fields) {
  if (!line.empty() && line.back() == '$') line.remove_suffix(1);
  fields.line_kind = LineKind(line);
  if (fields.line_kind == NoteKind::kRest) {
    fields.note_velocity = 0;
    SetLengthCode(RightPart(line, 2), fields);
    SetOctaveDigitValue(4, fields);
    fields.note_kind = NoteKind::kRest;
    return "A";
  }
  if (fields.line_kind == NoteKind::kLegato) {
    fields.note_velocity = track_volume;
    SetLengthCode(MiddlePart(line, 4, 2), fields);
    SetOctaveDigit(MiddlePart(line, 7, 1), fields);
    line = RightPart(line, Length(line) - 7);
    line = LeftPart(line, Length(line) - 2);
    line = ApplyDotRule(line, fields);
    fields.note_kind = NoteKind::kLegato;
  } else if (fields.line_kind == NoteKind::kNote) {
    fields.note_velocity = track_volume;
    SetLengthCode(MiddlePart(line, 2, 2), fields);
    SetOctaveDigit(MiddlePart(line, 5, 1), fields);
    line = RightPart(line, Length(line) - 5);
    line = ApplyDotRule(line, fields);
    fields.note_kind = NoteKind::kNote;
  }
  return line;
}

}  // namespace mus
