/*
 * Reads one line of event text and, where it holds a MIDI event, appends that event's bytes to a
 * string the caller owns. ParseLine() builds a LineParser for the line, and its Parse() picks the
 * line's kind from the first field: a number starts an event, a keyword a header, track start or
 * track close. The parsing methods share one cursor over the fields, so the order in which they
 * take fields is the order the line must have. An event's time goes into the ParsedLine, not into
 * the bytes. A failing method leaves its message in the error string and returns false up the
 * chain, and ParseLine() then cuts off whatever bytes were already appended.
 */
#include "t2mf/event_text_parser.h"

#include <algorithm>
#include <optional>

#include "t2mf/channel_forms.h"
#include "t2mf/fields.h"
#include "t2mf/note_name.h"
#include "t2mf/power_of_two.h"
#include "t2mf/quoted_field.h"
#include "t2mf/var_len.h"

namespace t2mf {
namespace {

struct TextMeta {
  std::string_view keyword;
  uint8_t type;
};

// Names for meta types 1 to 7, whose data is quoted text. The same types can also be given by
// number with hex data: `Meta 3 61 62` and `Meta TrkName "ab"` both give FF 03 02 61 62.
constexpr TextMeta kTextMetas[] = {
    {"Text", 1},  {"Copyright", 2}, {"TrkName", 3}, {"InstrName", 4},
    {"Lyric", 5}, {"Marker", 6},    {"Cue", 7},
};

constexpr uint8_t kMetaStatus = 0xFF;
constexpr uint8_t kEndOfTrackType = 0x2F;

// Hex digits of either case; values above UINT32_MAX come out as UINT32_MAX.
std::optional<uint32_t> ParseHexNumber(std::string_view digits) {
  // Without this a bare `0x`, whose digits are empty once the prefix is gone, would read as 0.
  if (digits.empty()) {
    return std::nullopt;
  }
  uint32_t value = 0;
  for (char c : digits) {
    int digit;
    if (c >= '0' && c <= '9') {
      digit = c - '0';
    } else if (c >= 'a' && c <= 'f') {
      digit = c - 'a' + 10;
    } else if (c >= 'A' && c <= 'F') {
      digit = c - 'A' + 10;
    } else {
      return std::nullopt;
    }
    // Above 0x0FFFFFFF a shift by four would push bits out of the top. UINT32_MAX is itself above
    // that limit, so the value stays there for the remaining digits, which are still checked for
    // being hex.
    value = value > 0x0FFFFFFF ? UINT32_MAX : (value << 4) | static_cast<uint32_t>(digit);
  }
  return value;
}

bool HasHexPrefix(std::string_view field) {
  return field.size() >= 2 && field[0] == '0' && (field[1] == 'x' || field[1] == 'X');
}

// The meta events that players read by a fixed length of data.
struct FixedLengthMeta {
  uint8_t type;
  uint32_t length;
  uint32_t other_length;  // a second length allowed, or the same again
  const char* expected;
};

// Types that are not listed take any number of data bytes. Only the sequence number has two
// different lengths; the other rows repeat theirs, so that one comparison serves all of them.
constexpr FixedLengthMeta kFixedLengthMetas[] = {
    {0x00, 2, 0, "0 or 2 data bytes"},  // sequence number
    {0x20, 1, 1, "1 data byte"},        // channel prefix
    {0x21, 1, 1, "1 data byte"},        // port
    {0x51, 3, 3, "3 data bytes"},       // tempo
    {0x54, 5, 5, "5 data bytes"},       // SMPTE offset
    {0x58, 4, 4, "4 data bytes"},       // time signature
    {0x59, 2, 2, "2 data bytes"},       // key signature
};

// What a meta event of `type` with `count` data bytes should have had, or
// nothing when its length is right.
const char* WrongFixedLength(uint8_t type, uint32_t count) {
  for (const FixedLengthMeta& meta : kFixedLengthMetas) {
    if (meta.type == type) {
      return count == meta.length || count == meta.other_length ? nullptr : meta.expected;
    }
  }
  return nullptr;
}

// A data byte of a meta event: two hex digits, with or without 0x.
std::optional<uint8_t> ParseDataByte(std::string_view field) {
  if (HasHexPrefix(field)) {
    field.remove_prefix(2);
  }
  // Checked after the prefix is dropped, so `5`, `0x5` and `0x005` all fail. Exactly two digits
  // also means that the value fits the byte it is cast to.
  if (field.size() != 2) {
    return std::nullopt;
  }
  const auto value = ParseHexNumber(field);
  return value ? std::optional<uint8_t>(static_cast<uint8_t>(*value)) : std::nullopt;
}

// True when `field` starts with `key=`. Keys hold no "=", so this one is the
// first of the field and what follows it is the value.
bool IsFieldNamed(std::string_view field, std::string_view key) {
  // The size test comes first because it makes the index valid. `ch=` passes with an empty value,
  // which is left for the value's parser to judge; `ch` alone does not.
  return field.size() > key.size() && field[key.size()] == '=' &&
         EqualsIgnoringCase(field.substr(0, key.size()), key);
}

// The index of the field of `form` that `field` names, or -1.
int FindField(const ChannelForm& form, std::string_view field) {
  for (int i = 0; i < form.field_count; ++i) {
    if (IsFieldNamed(field, form.fields[i].key)) {
      return i;
    }
  }
  return -1;
}

// Signs and a dot count as the start of a number, so that `-5 On ...` is reported as a faulty time
// rather than as an unknown keyword. The '\0' stands in for an empty field, on which front() must
// not be called.
bool StartsLikeNumber(std::string_view field) {
  const char c = field.empty() ? '\0' : field.front();
  return (c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.';
}

// True for a sign followed by plain digits: a number, but a signed one.
bool IsSignedNumber(std::string_view field, char sign) {
  // A lone sign is not a number, and neither is a sign before other text such as `-x`.
  return field.size() > 1 && field.front() == sign && ParsePlainNumber(field.substr(1));
}

// Parses a single line, once: the cursor is not rewound after Parse(). It holds views of the line
// and references to the caller's strings, so these must outlive it.
class LineParser {
 public:
  LineParser(std::string_view line, std::string& bytes, std::string& error)
      : line_(TrimSeparators(line)), fields_(line_), bytes_(bytes), error_(error) {}

  bool Parse(ParsedLine& parsed);

 private:
  bool ParseHeader(FileHeader& header);
  bool ParseTrackCount(uint32_t& tracks);
  bool ParseEvent(std::string_view time_field, ParsedLine& parsed);
  bool ParseTime(std::string_view field, uint32_t& time);
  bool ParseChannelEvent(const ChannelForm& form);
  bool ParseFieldValue(const NamedField& named, std::string_view field, uint32_t& value);
  bool ParseTempo();
  bool ParseTimeSignature();
  bool ParseDenominator(std::string_view digits, std::string_view field, uint8_t& exponent);
  bool ParseKeySignature();
  bool ParseMeta(ParsedLine& parsed);
  bool ParseMetaText(const TextMeta& meta);
  bool ParseMetaType(std::string_view field, uint8_t& type);
  bool ParseMetaData(uint8_t type, std::string_view type_field);

  // Takes the next field; its absence is an error naming `what`.
  bool Take(const char* what, std::string_view& field);
  // Takes the next field as a plain number within `range`.
  bool TakeNumber(const Range& range, uint32_t& value);
  // Fails on a field left on the line.
  bool ExpectEnd();
  // Reads `digits` as a plain number within `range`; messages quote `quoted`.
  // A negative number is out of the range; a plus sign is not a number.
  bool ParseValue(std::string_view digits, const Range& range, std::string_view quoted,
                  uint32_t& value);
  bool FailOutOfRange(const Range& range, std::string_view quoted);
  bool Fail(std::string_view what, std::string_view quoted);

  // Must stay declared before fields_, which is constructed from it; members are initialised in
  // the order of declaration.
  std::string_view line_;
  FieldCursor fields_;
  std::string& bytes_;
  std::string& error_;
};

bool LineParser::Parse(ParsedLine& parsed) {
  std::string_view first;
  fields_.Next(first);
  if (StartsLikeNumber(first)) {
    return ParseEvent(first, parsed);
  }
  if (EqualsIgnoringCase(first, "MFile")) {
    parsed.kind = LineKind::kHeader;
    return ParseHeader(parsed.header);
  }
  if (EqualsIgnoringCase(first, "MTrk")) {
    parsed.kind = LineKind::kTrackStart;
    return ExpectEnd();
  }
  if (EqualsIgnoringCase(first, "TrkEnd")) {
    parsed.kind = LineKind::kTrackClose;
    return ExpectEnd();
  }
  return Fail("unknown keyword", first);
}

bool LineParser::ParseHeader(FileHeader& header) {
  uint32_t format = 0, tracks = 0, division = 0;
  // The || chain runs left to right and so takes the fields in the order format, track count,
  // division. The header is filled in only after all three are accepted, and the ranges make the
  // casts to 16 bits lossless. A division of at most 32767 keeps the top bit clear, which in an
  // MThd chunk would mean SMPTE timing.
  if (!TakeNumber({"format", 0, 2}, format) || !ParseTrackCount(tracks) ||
      !TakeNumber({"division", 1, 32767}, division)) {
    return false;
  }
  header.format = static_cast<uint16_t>(format);
  header.tracks = tracks;
  header.division = static_cast<uint16_t>(division);
  return ExpectEnd();
}

// The header's count only has to differ from the tracks found to be worth a
// warning, so it may be any number at all, however many digits it has.
bool LineParser::ParseTrackCount(uint32_t& tracks) {
  std::string_view field;
  if (!Take("track count", field)) {
    return false;
  }
  if (IsSignedNumber(field, '-') || IsSignedNumber(field, '+')) {
    return Fail("track count has a sign", field);
  }
  const auto count = ParsePlainNumber(field);
  if (!count) {
    return Fail("track count is not a number", field);
  }
  tracks = *count;
  return true;
}

bool LineParser::ParseEvent(std::string_view time_field, ParsedLine& parsed) {
  // A default for event lines; ParseMeta() replaces it with kTrackEndMeta for Meta TrkEnd.
  parsed.kind = LineKind::kEvent;
  std::string_view form;
  if (!ParseTime(time_field, parsed.time) || !Take("event", form)) {
    return false;
  }
  for (const ChannelForm& channel_form : kChannelForms) {
    if (EqualsIgnoringCase(form, channel_form.keyword)) {
      return ParseChannelEvent(channel_form);
    }
  }
  if (EqualsIgnoringCase(form, "Tempo")) {
    return ParseTempo();
  }
  if (EqualsIgnoringCase(form, "TimeSig")) {
    return ParseTimeSignature();
  }
  if (EqualsIgnoringCase(form, "KeySig")) {
    return ParseKeySignature();
  }
  if (EqualsIgnoringCase(form, "Meta")) {
    return ParseMeta(parsed);
  }
  return Fail("unknown keyword", form);
}

// A time is a position, not a quantity that could be out of range below 0,
// so its sign is named as such, either sign.
bool LineParser::ParseTime(std::string_view field, uint32_t& time) {
  if (IsSignedNumber(field, '-') || IsSignedNumber(field, '+')) {
    return Fail("time has a sign", field);
  }
  return ParseValue(field, {"time", 0, kMaxEventTime}, field, time);
}

// Fields may come in any order: each value goes into the slot its key has in the form, so
// MakeChannelEvent() gets the values in the form's order.
bool LineParser::ParseChannelEvent(const ChannelForm& form) {
  // Both arrays are indexed by the field's place in the form, so a form's field_count must not
  // exceed 3.
  uint32_t values[3] = {};
  bool seen[3] = {};
  std::string_view field;
  while (fields_.Next(field)) {
    const int index = FindField(form, field);
    if (index < 0) {
      return Fail("unknown field", field);
    }
    if (seen[index]) {
      return Fail("repeated field", field);
    }
    seen[index] = true;
    if (!ParseFieldValue(form.fields[index], field, values[index])) {
      return false;
    }
  }
  // When several fields are missing, the first one in the form's order is named. The whole line is
  // quoted, as there is no field to point at.
  for (int i = 0; i < form.field_count; ++i) {
    if (!seen[i]) {
      return Fail("missing field " + std::string(form.fields[i].key) + "=", line_);
    }
  }
  // append() copies the bytes before the temporary event is destroyed at the end of this
  // statement.
  bytes_.append(MakeChannelEvent(form, values).view());
  return true;
}

bool LineParser::ParseFieldValue(const NamedField& named, std::string_view field, uint32_t& value) {
  // REQUIRES a field that IsFieldNamed() matched to this key, which guarantees the `=` being
  // skipped. For `note=C5` the key has 4 characters, so the value starts at 5: `C5`.
  const std::string_view text = field.substr(named.key.size() + 1);
  if (!named.is_note) {
    return ParseValue(text, named.range, field, value);
  }
  uint8_t note = 0;
  switch (ParseNote(text, note)) {
    case NoteParse::kOk:
      value = note;
      return true;
    case NoteParse::kNotANote:
      return Fail("note is not a number or note name", field);
    case NoteParse::kOutOfRange:
      break;
  }
  return FailOutOfRange(named.range, field);
}

bool LineParser::ParseTempo() {
  uint32_t tempo = 0;
  if (!TakeNumber({"tempo", 1, 0xFFFFFF}, tempo) || !ExpectEnd()) {
    return false;
  }
  // The tempo is stored in three bytes, high byte first, which the upper limit 0xFFFFFF makes
  // sufficient. 250000 is 0x03D090 and gives 03 D0 90.
  const char event[] = {'\xFF',
                        0x51,
                        0x03,
                        static_cast<char>(tempo >> 16),
                        static_cast<char>(tempo >> 8),
                        static_cast<char>(tempo)};
  bytes_.append(event, sizeof(event));
  return true;
}

bool LineParser::ParseTimeSignature() {
  std::string_view field;
  if (!Take("time signature", field)) {
    return false;
  }
  const size_t slash = field.find('/');
  if (slash == std::string_view::npos) {
    return Fail("time signature is not n/d", field);
  }
  uint32_t numerator = 0, clocks = 0, thirty_seconds = 0;
  uint8_t exponent = 0;
  // Numerator and denominator share one field, so errors in either quote the whole of it, as in
  // `4/x`. The denominator is stored as its exponent: `6/8 24 8` gives FF 58 04 06 03 18 08.
  if (!ParseValue(field.substr(0, slash), {"numerator", 0, 255}, field, numerator) ||
      !ParseDenominator(field.substr(slash + 1), field, exponent) ||
      !TakeNumber({"clocks per click", 0, 255}, clocks) ||
      !TakeNumber({"32nds per quarter", 0, 255}, thirty_seconds) || !ExpectEnd()) {
    return false;
  }
  const char event[] = {'\xFF',
                        0x58,
                        0x04,
                        static_cast<char>(numerator),
                        static_cast<char>(exponent),
                        static_cast<char>(clocks),
                        static_cast<char>(thirty_seconds)};
  bytes_.append(event, sizeof(event));
  return true;
}

// The file stores the exponent in one byte, so every power of two up to
// 2^255 is a denominator. A negative one is no power of two.
bool LineParser::ParseDenominator(std::string_view digits, std::string_view field,
                                  uint8_t& exponent) {
  if (IsSignedNumber(digits, '-')) {
    return Fail("denominator is not a power of two", field);
  }
  switch (ParsePowerOfTwo(digits, exponent)) {
    case PowerOfTwoParse::kOk:
      return true;
    case PowerOfTwoParse::kNotANumber:
      return Fail("denominator is not a number", field);
    case PowerOfTwoParse::kNotAPowerOfTwo:
      return Fail("denominator is not a power of two", field);
    case PowerOfTwoParse::kAbove255:
      break;
  }
  return Fail("denominator above 2^255", field);
}

bool LineParser::ParseKeySignature() {
  std::string_view key_field, mode_field;
  if (!Take("key", key_field)) {
    return false;
  }
  // The minus is taken off here because a negative key is valid, while ParseValue() would call it
  // out of range. `-0` is accepted as 0.
  const bool flats = key_field.starts_with('-');
  const auto magnitude = ParsePlainNumber(key_field.substr(flats ? 1 : 0));
  if (!magnitude) {
    return Fail("key is not a number", key_field);
  }
  if (*magnitude > 7) {
    return Fail("key out of range -7 to 7", key_field);
  }
  if (!Take("mode", mode_field)) {
    return false;
  }
  const bool minor = EqualsIgnoringCase(mode_field, "minor");
  if (!minor && !EqualsIgnoringCase(mode_field, "major")) {
    return Fail("mode is not major or minor", mode_field);
  }
  if (!ExpectEnd()) {
    return false;
  }
  // The cast to int comes before the minus, as the magnitude is unsigned. The key is then stored
  // as a signed byte: `-3 minor` gives FF 59 02 FD 01.
  const int key = flats ? -static_cast<int>(*magnitude) : static_cast<int>(*magnitude);
  const char event[] = {'\xFF', 0x59, 0x02, static_cast<char>(key), static_cast<char>(minor)};
  bytes_.append(event, sizeof(event));
  return true;
}

bool LineParser::ParseMeta(ParsedLine& parsed) {
  std::string_view field;
  if (!Take("meta type", field)) {
    return false;
  }
  // Appends no bytes: the line is reported by its kind alone, with its time in the ParsedLine.
  if (EqualsIgnoringCase(field, "TrkEnd")) {
    parsed.kind = LineKind::kTrackEndMeta;
    return ExpectEnd();
  }
  for (const TextMeta& meta : kTextMetas) {
    if (EqualsIgnoringCase(field, meta.keyword)) {
      return ParseMetaText(meta);
    }
  }
  // A negative number is let through so that ParseMetaType() can report it as out of range. Hex
  // types pass by their leading 0.
  if ((field.front() < '0' || field.front() > '9') && !IsSignedNumber(field, '-')) {
    return Fail("unknown keyword", field);
  }
  uint8_t type = 0;
  return ParseMetaType(field, type) && ParseMetaData(type, field);
}

bool LineParser::ParseMetaText(const TextMeta& meta) {
  const std::string_view rest = TrimSeparators(fields_.rest());
  if (rest.empty()) {
    return Fail("missing text", line_);
  }
  if (rest.front() != '"') {
    std::string_view unquoted;
    FieldCursor(rest).Next(unquoted);
    return Fail("text is not in double quotes", unquoted);
  }
  // line_ is already trimmed at its end, so `rest` ends where line_ does and the difference in
  // size is the position of the opening quote. In `5 Meta TrkName "a b"` that is 20 - 5 = 15.
  const size_t open = line_.size() - rest.size();
  // The last quote of the line closes the text, so quotes inside belong to it and need no escape:
  // `"a "b" c"` holds `a "b" c`. If the last quote is the opening one, the text was never closed.
  const size_t close = line_.rfind('"');
  if (close == open) {
    return Fail("missing closing quote", rest);
  }
  std::string_view after;
  if (FieldCursor(line_.substr(close + 1)).Next(after)) {
    return Fail("unexpected field", after);
  }
  const std::string_view text = line_.substr(open + 1, close - open - 1);
  bytes_.push_back(static_cast<char>(kMetaStatus));
  bytes_.push_back(static_cast<char>(meta.type));
  // The size is capped before the cast, since a size beyond 32 bits would otherwise wrap to a
  // small, wrong length. The capped value is above the limit and is refused.
  if (!AppendVarLen(static_cast<uint32_t>(std::min<size_t>(text.size(), UINT32_MAX)), bytes_)) {
    return Fail("text longer than 268435455 bytes", meta.keyword);
  }
  bytes_.append(text);
  return true;
}

bool LineParser::ParseMetaType(std::string_view field, uint8_t& type) {
  constexpr Range kMetaTypeRange{"meta type", 0, 127};
  if (IsSignedNumber(field, '-')) {
    return FailOutOfRange(kMetaTypeRange, field);
  }
  // Hex needs its prefix: `0x51` and `81` are the same type, while `51` is 51. An oversized hex
  // number comes out as UINT32_MAX and so still fails the range check below.
  const auto value =
      HasHexPrefix(field) ? ParseHexNumber(field.substr(2)) : ParsePlainNumber(field);
  if (!value) {
    return Fail("meta type is not a number", field);
  }
  if (*value > kMetaTypeRange.high) {
    return FailOutOfRange(kMetaTypeRange, field);
  }
  // The end of track is placed by the track itself, never in mid-track.
  if (*value == kEndOfTrackType) {
    return Fail("end of track must be written as Meta TrkEnd", field);
  }
  type = static_cast<uint8_t>(*value);
  return true;
}

bool LineParser::ParseMetaData(uint8_t type, std::string_view type_field) {
  // The length comes before the data, so check and count the bytes first.
  uint32_t count = 0;
  std::string_view field;
  // Counts on a copy of the cursor, which leaves fields_ at the first data byte for the second
  // pass below.
  for (FieldCursor counter = fields_; counter.Next(field); ++count) {
    if (!ParseDataByte(field)) {
      return Fail("data byte is not two hex digits", field);
    }
  }
  if (const char* expected = WrongFixedLength(type, count)) {
    return Fail(std::string("meta type needs ") + expected, type_field);
  }
  bytes_.push_back(static_cast<char>(kMetaStatus));
  bytes_.push_back(static_cast<char>(type));
  if (!AppendVarLen(count, bytes_)) {
    return Fail("more than 268435455 data bytes", type_field);
  }
  while (fields_.Next(field)) {
    // The dereference relies on the first pass, which has accepted these same fields.
    bytes_.push_back(static_cast<char>(*ParseDataByte(field)));
  }
  return true;
}

bool LineParser::Take(const char* what, std::string_view& field) {
  if (fields_.Next(field)) {
    return true;
  }
  return Fail(std::string("missing ") + what, line_);
}

// The range's name serves both messages, for a missing field and for a faulty one.
bool LineParser::TakeNumber(const Range& range, uint32_t& value) {
  std::string_view field;
  return Take(range.name, field) && ParseValue(field, range, field, value);
}

bool LineParser::ExpectEnd() {
  std::string_view field;
  if (fields_.Next(field)) {
    return Fail("unexpected field", field);
  }
  return true;
}

// `digits` and `quoted` differ where the number is part of a field: for `vol=1000` the digits are
// `1000`, but the message shows `vol=1000`. `value` is written only on success. Any signed
// negative is out of range, even `-0`.
bool LineParser::ParseValue(std::string_view digits, const Range& range, std::string_view quoted,
                            uint32_t& value) {
  if (IsSignedNumber(digits, '-')) {
    return FailOutOfRange(range, quoted);
  }
  const auto number = ParsePlainNumber(digits);
  if (!number) {
    return Fail(std::string(range.name) + " is not a number", quoted);
  }
  if (*number < range.low || *number > range.high) {
    return FailOutOfRange(range, quoted);
  }
  value = *number;
  return true;
}

bool LineParser::FailOutOfRange(const Range& range, std::string_view quoted) {
  return Fail(std::string(range.name) + " out of range " + std::to_string(range.low) + " to " +
                  std::to_string(range.high),
              quoted);
}

// Returns false so that callers can report and leave in one statement; the new message replaces
// the error string's former content.
bool LineParser::Fail(std::string_view what, std::string_view quoted) {
  error_ = std::string(what) + ": " + Quoted(quoted);
  return false;
}

}  // namespace

// Appends to `event_bytes` without clearing it, so a caller that wants one event at a time must
// empty it first. After a failure `parsed` may be partly filled, for example with its kind and
// time, and must not be used.
bool ParseLine(std::string_view line, ParsedLine& parsed, std::string& event_bytes,
               std::string& error) {
  const size_t size_before = event_bytes.size();
  if (LineParser(line, event_bytes, error).Parse(parsed)) {
    return true;
  }
  // Some methods append the status and type before they can still fail on the length, so a failed
  // line may have left bytes behind. Cutting back to the former size keeps what the caller had
  // there before.
  event_bytes.resize(size_before);
  return false;
}

}  // namespace t2mf
