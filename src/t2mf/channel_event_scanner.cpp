#include "t2mf/channel_event_scanner.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "t2mf/event_text_parser.h"
#include "t2mf/fields.h"

namespace t2mf {
namespace {

// More digits than this are left to the general parser, so that a value
// always fits in 32 bits and a too-large one can never pass for a small one.
constexpr std::ptrdiff_t kMaxDigits = 9;

// Semitones above C of the letters A to G.
constexpr int kPitchClass[7] = {9, 11, 0, 2, 4, 5, 7};

bool IsDigit(char c) { return static_cast<uint8_t>(c - '0') <= 9; }

// The pitch class of a note letter of either case, or -1. Only the letters
// A to G of either case come out as a to g with the 0x20 bit set.
[[gnu::always_inline]] inline int PitchClassOf(char letter) {
  const auto index = static_cast<uint8_t>((letter | 0x20) - 'a');
  return index < 7 ? kPitchClass[index] : -1;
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
  [[gnu::always_inline]] bool Field(const NamedField& named, uint32_t& value) {
    if (!WordAhead(named.key, '=')) {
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

  // The same for `word` followed by `after`, a byte that is no letter; in
  // one step where the bytes may be read ahead.
  [[gnu::always_inline]] bool WordAhead(std::string_view word, char after) const {
    if (next_ < wide_end_) {
      return WideAhead(word, static_cast<uint8_t>(after), word.size() + 1);
    }
    return WordAhead(word) && next_[word.size()] == after;
  }

  // WordAhead() in one comparison of eight bytes read at once: the first
  // `size` of them, `word` and then `after`. REQUIRES: size < 8. With `word`
  // known, the pattern and masks are constants.
  [[gnu::always_inline]] bool WideAhead(std::string_view word, uint8_t after, size_t size) const {
    uint64_t pattern = uint64_t{after} << (8 * word.size());
    uint64_t letters = 0;
    for (size_t i = 0; i < word.size(); ++i) {
      pattern |= uint64_t{static_cast<uint8_t>(word[i] | 0x20)} << (8 * i);
      letters |= uint64_t{0x20} << (8 * i);
    }
    const uint64_t mask = (uint64_t{1} << (8 * size)) - 1;
    uint64_t bytes = 0;
    std::memcpy(&bytes, next_, sizeof(bytes));
    return ((bytes | letters) & mask) == pattern;
  }

  // One to kMaxDigits decimal digits.
  [[gnu::always_inline]] bool Digits(uint32_t& value) {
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
    int64_t accidentals = 0;
    for (;; ++next_) {
      if (*next_ == '#' || *next_ == '+') {
        ++accidentals;
      } else if (*next_ == '-' || *next_ == 'b') {
        --accidentals;
      } else {
        break;
      }
    }
    uint32_t octave = 0;
    if (!Digits(octave)) {
      return false;
    }
    const int64_t note = int64_t{12} * octave + pitch_class + accidentals;
    value = static_cast<uint32_t>(note);
    return note >= 0 && note <= 127 && FieldEnd();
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
  uint32_t values[3] = {};
  if (!scanner.Keyword(form.keyword) || !scanner.Field(form.fields[0], values[0]) ||
      !scanner.Field(form.fields[1], values[1])) {
    return nullptr;
  }
  if (form.field_count == 3 && !scanner.Field(form.fields[2], values[2])) {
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
  char copy[kMaxCopiedLine + 1];
  std::memcpy(copy, line.data(), line.size());
  copy[line.size()] = '\n';
  const char* end = copy + line.size() + 1;
  return ScanChannelEventAt(copy, end, time, event) == end;
}

}  // namespace t2mf
