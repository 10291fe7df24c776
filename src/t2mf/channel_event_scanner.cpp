#include "t2mf/channel_event_scanner.h"

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "t2mf/event_text_parser.h"
#include "t2mf/fields.h"
#include "t2mf/note_on_line.h"

namespace t2mf {
namespace {

// More digits than this are left to the general parser, so that a value
// always fits in 32 bits and a too-large one can never pass for a small one.
constexpr std::ptrdiff_t kMaxDigits = 9;

bool IsDigit(char c) { return static_cast<uint8_t>(c - '0') <= 9; }

// The pitch class of a note letter of either case, or -1. Only the letters
// A to G of either case come out as a to g with the 0x20 bit set.
[[gnu::always_inline]] inline int PitchClassOf(char letter) {
  const auto index = static_cast<uint8_t>((letter | 0x20) - 'a');
  return index < 7 ? note_on_line::kPitchClassOfLetter[index] : -1;
}

// Reads the accidentals after a note letter ("#" or "+" up, "-" or "b"
// down), moving `next` past them; their sum in semitones.
[[gnu::always_inline]] inline int64_t ReadAccidentals(const char*& next) {
  int64_t accidentals = 0;
  while (const int step = note_on_line::AccidentalOf(static_cast<uint8_t>(*next))) {
    accidentals += step;
    ++next;
  }
  return accidentals;
}

// A word and the byte after it as eight bytes read at once see them: the
// bytes to compare, the case bits to set first, the bytes that count.
struct WideWord {
  uint64_t pattern;
  uint64_t letters;
  uint64_t mask;
  char after;
};

// REQUIRES: `word` holds fewer than eight letters; `after` is no letter.
constexpr WideWord MakeWideWord(std::string_view word, char after) {
  WideWord wide{uint64_t{static_cast<uint8_t>(after)} << (8 * word.size()), 0,
                (uint64_t{1} << (8 * (word.size() + 1))) - 1, after};
  for (size_t i = 0; i < word.size(); ++i) {
    wide.pattern |= uint64_t{static_cast<uint8_t>(word[i] | 0x20)} << (8 * i);
    wide.letters |= uint64_t{0x20} << (8 * i);
  }
  return wide;
}

// Walks one line from left to right, never back, and finds its end itself.
// Each method reads one part and returns false when the bytes ahead are not
// that part. No part holds an LF, and every method stops at the first byte
// that does not belong to its part, so the scanner never goes past the LF
// that ends the line; it only compares eight bytes at once where they are
// there to read.
class Scanner {
 public:
  Scanner(const char* line, const char* wide_end) : next_(line), wide_end_(wide_end) {}

  // At the line end, LF or CR LF.
  [[gnu::always_inline]] bool AtEnd() const {
    return *next_ == '\n' || (*next_ == '\r' && next_[1] == '\n');
  }

  // The byte after the line end. REQUIRES: AtEnd().
  [[gnu::always_inline]] const char* AfterEnd() const { return next_ + (*next_ == '\r' ? 2 : 1); }

  [[gnu::always_inline]] void SkipSeparators() {
    while (IsFieldSeparator(*next_)) {
      ++next_;
    }
  }

  // The end of a field: the end of the line, or separators, which it skips.
  [[gnu::always_inline]] bool FieldEnd() {
    if (IsFieldSeparator(*next_)) {
      ++next_;
      SkipSeparators();
      return true;
    }
    return AtEnd();
  }

  // A plain number within `low` to `high`, up to the end of the field.
  [[gnu::always_inline]] bool Number(uint32_t low, uint32_t high, uint32_t& value) {
    return Digits(value) && value >= low && value <= high && FieldEnd();
  }

  // The byte ahead, for choosing what to read.
  char Peek(int offset) const { return next_[offset]; }

  // `keyword` as a whole field.
  [[gnu::always_inline]] bool Keyword(std::string_view keyword) {
    if (!WordAhead(keyword)) {
      return false;
    }
    next_ += keyword.size();
    return FieldEnd();
  }

  // The field `named`, key and value, with the value within its range.
  // Always inline, with `named` known: the key and range become constants.
  [[gnu::always_inline]] bool Field(const NamedField& named, const WideWord& wide_key,
                                    uint32_t& value) {
    if (!WordAhead(named.key, wide_key)) {
      return false;
    }
    next_ += named.key.size() + 1;
    if (!named.is_note) {
      return Number(named.range.low, named.range.high, value);
    }
    return IsDigit(*next_) ? Number(0, 127, value) : NoteName(value);
  }

 private:
  // True when the bytes ahead spell `word`, which holds only letters, in
  // either case. The cases of a letter differ only in the 0x20 bit, and with
  // that bit set in both, no other byte equals a letter; so the comparison
  // stops at the line end at the latest.
  [[gnu::always_inline]] bool WordAhead(std::string_view word) const {
    for (size_t i = 0; i < word.size(); ++i) {
      if ((next_[i] | 0x20) != (word[i] | 0x20)) {
        return false;
      }
    }
    return true;
  }

  // The same for `word` followed by the byte that `wide` was made with; in
  // one comparison of eight bytes where they may be read ahead.
  [[gnu::always_inline]] bool WordAhead(std::string_view word, const WideWord& wide) const {
    if (next_ < wide_end_) {
      uint64_t bytes = 0;
      std::memcpy(&bytes, next_, sizeof(bytes));
      return ((bytes | wide.letters) & wide.mask) == wide.pattern;
    }
    return WordAhead(word) && next_[word.size()] == wide.after;
  }

  // One to kMaxDigits decimal digits.
  [[gnu::always_inline]] bool Digits(uint32_t& value) {
    if (next_ < wide_end_) {
      // Up to seven digits, which nearly every number is, in one step.
      uint64_t bytes = 0;
      std::memcpy(&bytes, next_, sizeof(bytes));
      const size_t count = DigitsAtFront(bytes);
      if (count < 8) {
        value = ValueOfDigits(bytes, count);
        next_ += count;
        return count > 0;
      }
    }
    const char* start = next_;
    uint32_t number = 0;
    while (IsDigit(*next_)) {
      // Wraps around for long runs, which the length check then rejects.
      number = number * 10 + static_cast<uint32_t>(*next_ - '0');
      ++next_;
    }
    value = number;
    return next_ != start && next_ - start <= kMaxDigits;
  }

  // A note letter, accidentals and octave, as ParseNote() reads them, up to
  // the end of the field, within 0 to 127.
  [[gnu::always_inline]] bool NoteName(uint32_t& value) {
    const int pitch_class = PitchClassOf(*next_);
    if (pitch_class < 0) {
      return false;
    }
    ++next_;
    const int64_t accidentals = ReadAccidentals(next_);
    uint32_t octave = 0;
    if (!Digits(octave)) {
      return false;
    }
    const int64_t note = int64_t{12} * octave + pitch_class + accidentals;
    value = static_cast<uint32_t>(note);
    return note >= 0 && note <= 127 && FieldEnd();
  }

  // How many of `bytes`, the first one lowest, are digits before the first
  // other byte; 8 when all are.
  [[gnu::always_inline]] static size_t DigitsAtFront(uint64_t bytes) {
    // Digits become 0 to 9. Adding 0x76 sets the top bit of every byte from
    // 10 up; a carry out of a byte only changes the bytes after it.
    const uint64_t values = bytes ^ 0x3030303030303030;
    const uint64_t others = ((values + 0x7676767676767676) | values) & 0x8080808080808080;
    return others == 0 ? 8 : static_cast<size_t>(std::countr_zero(others)) / 8;
  }

  // The number that the first `count` (0 to 7) of `bytes`, digits, make.
  [[gnu::always_inline]] static uint32_t ValueOfDigits(uint64_t bytes, size_t count) {
    if (count == 0) {
      return 0;
    }
    // The digits move to the top, as if led by zeros; then pairs, fours and
    // the eight digits are joined.
    uint64_t digits = (bytes & 0x0F0F0F0F0F0F0F0F) << (8 * (8 - count));
    digits = (digits * 10 + (digits >> 8)) & 0x00FF00FF00FF00FF;
    digits = (digits * 100 + (digits >> 16)) & 0x0000FFFF0000FFFF;
    digits = (digits * 10000 + (digits >> 32)) & 0xFFFFFFFF;
    return static_cast<uint32_t>(digits);
  }

  const char* next_;
  const char* wide_end_;
};

// Lines longer than this are left to the general parser by the form that
// takes a line without its end; mus writes none that long.
constexpr size_t kMaxCopiedLine = 256;

// The rest of a line of the form kChannelForms[kForm], from its keyword on;
// one instance per form, so that every key and range is a constant.
template <size_t kForm>
const char* ScanForm(Scanner scanner, uint32_t event_time, uint32_t& time, ChannelEvent& event) {
  constexpr const ChannelForm& form = kChannelForms[kForm];
  static constexpr WideWord kKeys[3] = {MakeWideWord(form.fields[0].key, '='),
                                        MakeWideWord(form.fields[1].key, '='),
                                        MakeWideWord(form.fields[2].key, '=')};
  uint32_t values[3] = {};
  if (!scanner.Keyword(form.keyword) || !scanner.Field(form.fields[0], kKeys[0], values[0]) ||
      !scanner.Field(form.fields[1], kKeys[1], values[1])) {
    return nullptr;
  }
  if (form.field_count == 3 && !scanner.Field(form.fields[2], kKeys[2], values[2])) {
    return nullptr;
  }
  if (!scanner.AtEnd()) {
    return nullptr;
  }
  time = event_time;
  event = MakeChannelEvent(form, values);
  return scanner.AfterEnd();
}

// The dispatch below picks a form by its first two letters.
static_assert(kChannelForms[0].keyword == "On" && kChannelForms[1].keyword == "Off" &&
              kChannelForms[2].keyword == "PoPr" && kChannelForms[3].keyword == "Par" &&
              kChannelForms[4].keyword == "ProgCh" && kChannelForms[5].keyword == "ChPr" &&
              kChannelForms[6].keyword == "Pb" && std::size(kChannelForms) == 7);

}  // namespace

const char* ScanChannelEventAt(const char* line, const char* end, uint32_t& time,
                               ChannelEvent& event) {
  if (end - line >= kNoteOnLineReach) {
    if (const char* after = ScanNoteOnLine(line, time, event)) {
      return after;
    }
  }
  return ScanChannelEventAnyFormAt(line, end, time, event);
}

const char* ScanChannelEventAnyFormAt(const char* line, const char* end, uint32_t& time,
                                      ChannelEvent& event) {
  Scanner scanner(line, end - std::min<std::ptrdiff_t>(end - line, 8));
  scanner.SkipSeparators();
  uint32_t event_time = 0;
  if (!scanner.Number(0, kMaxEventTime, event_time)) {
    return nullptr;
  }
  // Either case: 0x20 makes a letter lower case. The second byte is read
  // only after a letter, so never past the line end.
  const auto first = static_cast<char>(scanner.Peek(0) | 0x20);
  if (first != 'o' && first != 'p') {
    return first == 'c' ? ScanForm<5>(scanner, event_time, time, event) : nullptr;
  }
  const auto second = static_cast<char>(scanner.Peek(1) | 0x20);
  if (first == 'o') {
    return second == 'n' ? ScanForm<0>(scanner, event_time, time, event)
                         : ScanForm<1>(scanner, event_time, time, event);
  }
  switch (second) {
    case 'o':
      return ScanForm<2>(scanner, event_time, time, event);
    case 'a':
      return ScanForm<3>(scanner, event_time, time, event);
    case 'r':
      return ScanForm<4>(scanner, event_time, time, event);
    default:
      return ScanForm<6>(scanner, event_time, time, event);
  }
}

bool ScanChannelEventLine(std::string_view line, uint32_t& time, ChannelEvent& event) {
  // A CR left at the end is no line end here: the general parser names it.
  if (line.size() >= kMaxCopiedLine || (!line.empty() && line.back() == '\r')) {
    return false;
  }
  char copy[kMaxCopiedLine + kNoteOnLineReach];
  std::memcpy(copy, line.data(), line.size());
  copy[line.size()] = '\n';
  char* const line_end = copy + line.size() + 1;
  // Zeros after the LF, so that the scanner may read as far ahead of the
  // line as it reads ahead of a line in a block of text.
  std::memset(line_end, 0, kNoteOnLineReach);
  return ScanChannelEventAt(copy, line_end + kNoteOnLineReach, time, event) == line_end;
}

}  // namespace t2mf
