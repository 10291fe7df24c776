#include "t2mf/channel_event_scanner.h"

#include <cstddef>
#include <cstdint>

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

// The pitch class of a note letter of either case, or -1.
int PitchClassOf(char letter) {
  const auto index = static_cast<uint8_t>(LowerCase(letter) - 'a');
  return index < 7 ? kPitchClass[index] : -1;
}

// Walks one line from left to right, never back. Each method reads one part
// and returns false when the bytes ahead are not that part.
class Scanner {
 public:
  explicit Scanner(std::string_view line) : next_(line.data()), end_(line.data() + line.size()) {}

  bool AtEnd() const { return next_ == end_; }

  void SkipSeparators() {
    while (next_ != end_ && IsFieldSeparator(*next_)) {
      ++next_;
    }
  }

  // The end of a field: the end of the line, or separators, which it skips.
  bool FieldEnd() {
    if (next_ == end_) {
      return true;
    }
    if (!IsFieldSeparator(*next_)) {
      return false;
    }
    ++next_;
    SkipSeparators();
    return true;
  }

  // A plain number within `low` to `high`, up to the end of the field.
  bool Number(uint32_t low, uint32_t high, uint32_t& value) {
    return Digits(value) && value >= low && value <= high && FieldEnd();
  }

  // The keyword of a channel form as a whole field; nullptr for any other.
  // No keyword starts another, so the first that matches is the only one.
  const ChannelForm* FormKeyword() {
    for (const ChannelForm& form : kChannelForms) {
      if (WordAhead(form.keyword)) {
        next_ += form.keyword.size();
        return FieldEnd() ? &form : nullptr;
      }
    }
    return nullptr;
  }

  // The field `named`, key and value, with the value within its range.
  bool Field(const NamedField& named, uint32_t& value) {
    if (!WordAhead(named.key)) {
      return false;
    }
    next_ += named.key.size();
    if (AtEnd() || *next_ != '=') {
      return false;
    }
    ++next_;
    if (!named.is_note) {
      return Number(named.range.low, named.range.high, value);
    }
    return (!AtEnd() && IsDigit(*next_)) ? Number(0, 127, value) : NoteName(value);
  }

 private:
  // True when the bytes ahead spell `word`, which holds only letters, in
  // either case. The cases of a letter differ only in the 0x20 bit, and with
  // that bit set in both, no other byte equals a letter.
  bool WordAhead(std::string_view word) const {
    if (static_cast<size_t>(end_ - next_) < word.size()) {
      return false;
    }
    for (size_t i = 0; i < word.size(); ++i) {
      if ((next_[i] | 0x20) != (word[i] | 0x20)) {
        return false;
      }
    }
    return true;
  }

  // One to kMaxDigits decimal digits.
  bool Digits(uint32_t& value) {
    const char* start = next_;
    uint32_t number = 0;
    while (next_ != end_ && IsDigit(*next_)) {
      // Wraps around for long runs, which the length check then rejects.
      number = number * 10 + static_cast<uint32_t>(*next_ - '0');
      ++next_;
    }
    value = number;
    return next_ != start && next_ - start <= kMaxDigits;
  }

  // A note letter, accidentals and octave, as ParseNote() reads them, up to
  // the end of the field, within 0 to 127.
  bool NoteName(uint32_t& value) {
    const int pitch_class = AtEnd() ? -1 : PitchClassOf(*next_);
    if (pitch_class < 0) {
      return false;
    }
    ++next_;
    int64_t accidentals = 0;
    for (; next_ != end_; ++next_) {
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
  const char* end_;
};

}  // namespace

bool ScanChannelEventLine(std::string_view line, uint32_t& time, ChannelEvent& event) {
  Scanner scanner(line);
  scanner.SkipSeparators();
  uint32_t event_time = 0;
  if (!scanner.Number(0, kMaxEventTime, event_time)) {
    return false;
  }
  const ChannelForm* form = scanner.FormKeyword();
  if (form == nullptr) {
    return false;
  }
  uint32_t values[3] = {};
  for (int i = 0; i < form->field_count; ++i) {
    if (!scanner.Field(form->fields[i], values[i])) {
      return false;
    }
  }
  if (!scanner.AtEnd()) {
    return false;
  }
  time = event_time;
  event = MakeChannelEvent(*form, values);
  return true;
}

}  // namespace t2mf
