// Reads a run of mus's note-on lines, which share all but their time, note
// and velocity: the shared bytes are compared whole with the line before.
// REQUIRES: kNoteOnLineReach bytes readable from each line's start.
#pragma once

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>

#include "t2mf/channel_forms.h"
#include "t2mf/note_on_line.h"

namespace t2mf {
namespace note_on_run {

// The bytes that are no decimal digits among those of `word`: the top bit
// of each such byte, and of the last byte always, is set. A byte's test can
// be spoilt only by a carry out of an earlier byte that is no digit.
template <typename Word>
[[gnu::always_inline]] inline Word NonDigits(Word word) {
  constexpr auto kZeros = static_cast<Word>(0x3030303030303030);
  constexpr auto kSixes = static_cast<Word>(0x0606060606060606);
  constexpr auto kTops = static_cast<Word>(0xF0F0F0F0F0F0F0F0);
  const Word offsets = word ^ kZeros;
  return ((offsets | (offsets + kSixes)) & kTops) | (Word{1} << (8 * sizeof(Word) - 1));
}

// How many digits lead `word`: 0 to sizeof(Word) - 1.
template <typename Word>
[[gnu::always_inline]] inline uint32_t LeadingDigits(Word word) {
  return static_cast<uint32_t>(std::countr_zero(NonDigits(word))) / 8;
}

// What a note name's letter and the byte after it say, by the two bytes as
// one little-endian number: whether the letter is one, whether the byte is
// an accidental, and the semitones above C plus one.
inline constexpr uint8_t kNameLetter = 0x40;
inline constexpr uint8_t kNameAccidental = 0x10;
inline constexpr uint8_t kNameSemitones = 0x0F;

constexpr std::array<uint8_t, 65536> MakeNameTable() {
  std::array<uint8_t, 65536> table{};
  for (size_t letter = 0; letter < 7; ++letter) {
    for (size_t byte = 0; byte < 256; ++byte) {
      const int accidental = note_on_line::AccidentalOf(static_cast<uint8_t>(byte));
      const int semitones = note_on_line::kPitchClassOfLetter[letter] + accidental + 1;
      table[byte * 256 + 'A' + letter] =
          static_cast<uint8_t>(kNameLetter | (accidental != 0 ? kNameAccidental : 0) | semitones);
    }
  }
  return table;
}

inline constexpr std::array<uint8_t, 65536> kNameTable = MakeNameTable();

}  // namespace note_on_run

// Reads the note-on lines of mus's form (see ScanNoteOnLine()) that are
// spelt like the last one taken from the time's end to the note's letter,
// with the same line end: the same channel, written the same way. Such runs
// make up the voice tracks that mus writes.
class NoteOnRun {
 public:
  // Takes the line at `line` as ScanNoteOnLine() does, and returns what it
  // returns; the lines like the last one taken cost the least.
  // REQUIRES: kNoteOnLineReach bytes readable from `line`.
  [[gnu::always_inline]] const char* Scan(const char* line, uint32_t& time, ChannelEvent& event) {
    uint32_t key = 0;
    uint32_t velocity = 0;
    if (const char* after = ScanLikeLast(line, time, key, velocity)) {
      event = {{status_, static_cast<char>(key), static_cast<char>(velocity)}, 3};
      return after;
    }
    const char* after = ScanNoteOnLine(line, time, event);
    if (after != nullptr) {
      Learn(line, event, after);
    }
    return after;
  }

  // Takes the line at `line` when it is spelt like the last one taken: a
  // note on of status(). Stores its time, key and velocity, and returns the
  // byte after its LF; returns nullptr, storing nothing, for any other line.
  // REQUIRES: kNoteOnLineReach bytes readable from `line`.
  [[gnu::always_inline]] const char* ScanLikeLast(const char* line, uint32_t& time, uint32_t& key,
                                                  uint32_t& velocity) const {
    return cr_lf_ ? ScanLikeLastEndingIn<true>(line, time, key, velocity)
                  : ScanLikeLastEndingIn<false>(line, time, key, velocity);
  }

  // Where a line that ScanLikeLast() took spells its note: the note name
  // and " vol=" after it, `size` bytes (7 or 8) from `at`.
  struct NoteSpelling {
    const char* at = nullptr;
    uint32_t size = 0;
  };

  // The velocity and line end of the last line that ScanSpeltLikeLast()
  // read them on: `size` bytes, which spell `word` under `mask`, giving the
  // velocity `value`. Until one is read, no line's bytes match.
  struct VelocitySpelling {
    uint64_t word = 1;
    uint64_t mask = 0;
    uint32_t value = 0;
    uint32_t size = 0;
  };

  // ScanLikeLast() with the line end known beforehand: CR LF for `kCrLf`,
  // else LF alone. REQUIRES: kCrLf == cr_lf().
  template <bool kCrLf>
  [[gnu::always_inline]] const char* ScanLikeLastEndingIn(const char* line, uint32_t& time,
                                                          uint32_t& key, uint32_t& velocity) const {
    NoteSpelling spelling;
    VelocitySpelling last_velocity;
    return ScanSpeltLikeLast<kCrLf>(line, time, key, velocity, spelling, last_velocity);
  }

  // ScanLikeLastEndingIn() that also stores, for a line it takes, where the
  // line spells its note in `spelling`. A velocity spelt as `last_velocity`
  // is not read again; one read is kept there.
  template <bool kCrLf>
  [[gnu::always_inline]] const char* ScanSpeltLikeLast(const char* line, uint32_t& time,
                                                       uint32_t& key, uint32_t& velocity,
                                                       NoteSpelling& spelling,
                                                       VelocitySpelling& last_velocity) const {
    using note_on_line::WordAt;
    using namespace note_on_run;
    // Each test holds on nearly every line, so its branch is guessed right.
    const uint64_t time_word = WordAt(line);
    const char* const name = NameAfterMiddle(line, time_word);
    if (name == nullptr) {
      return nullptr;
    }
    // The letter, an accidental or the octave, " vol=" and the velocity.
    const uint8_t named = kNameTable[static_cast<uint16_t>(WordAt(name))];
    const uint32_t accidental = (named & kNameAccidental) != 0 ? 1 : 0;
    // The octave's digit and " vol=" after it, as one number at most 9.
    const uint64_t octave_and_more =
        (WordAt(name + 1 + accidental) ^ note_on_line::Spelt("0 vol=", 6)) & 0xFFFFFFFFFFFF;
    if ((named & kNameLetter) == 0 || octave_and_more > 9) {
      return nullptr;
    }
    const uint32_t note =
        12 * static_cast<uint32_t>(octave_and_more) + (named & kNameSemitones) - 1;
    const char* const velocity_text = name + 7 + accidental;
    const uint64_t velocity_word = WordAt(velocity_text);
    if ((velocity_word & last_velocity.mask) != last_velocity.word &&
        !ReadVelocity<kCrLf>(velocity_word, last_velocity)) {
      return nullptr;
    }
    if (note > 127) {
      return nullptr;
    }
    time = TimeOf(time_word);
    key = note;
    velocity = last_velocity.value;
    spelling = {name, 7 + accidental};
    return velocity_text + last_velocity.size;
  }

  // Takes the line at `line` when it is the note off that mus writes after
  // a note on: spelt like the last one taken, its note spelt as `note` of a
  // line ScanSpeltLikeLast() took, its velocity "0". Stores its time and
  // returns the byte after its LF; returns nullptr, storing nothing, for any
  // other line. Its key is the note on's: the same bytes spell it.
  // REQUIRES: kCrLf == cr_lf(); kNoteOnLineReach bytes readable from `line`
  // and from `note.at`'s line.
  template <bool kCrLf>
  [[gnu::always_inline]] const char* ScanNoteOffOf(const char* line, const NoteSpelling& note,
                                                   uint32_t& time) const {
    constexpr uint64_t kZeroAndEndMask = kCrLf ? 0xFFFFFF : 0xFFFF;
    constexpr uint32_t kZeroAndEndSize = kCrLf ? 3 : 2;
    using note_on_line::WordAt;
    const uint64_t time_word = WordAt(line);
    const char* const name = NameAfterMiddle(line, time_word);
    if (name == nullptr) {
      return nullptr;
    }
    const uint64_t spelling_mask = ~uint64_t{0} >> (8 * (8 - note.size));
    const uint64_t zero_and_end = '0' | LineEnd<kCrLf>() << 8;
    if (((WordAt(name) ^ WordAt(note.at)) & spelling_mask) != 0 ||
        (WordAt(name + note.size) & kZeroAndEndMask) != zero_and_end) {
      return nullptr;
    }
    time = TimeOf(time_word);
    return name + note.size + kZeroAndEndSize;
  }

  // The status byte of the note ons ScanLikeLast() takes.
  char status() const { return status_; }
  // Whether the lines it takes end in CR LF rather than LF alone.
  bool cr_lf() const { return cr_lf_; }

 private:
  // Reads the velocity and line end that `velocity_word` starts with into
  // `velocity`; false, changing nothing, when they are not one to three
  // digits of a value up to 127 and the line end.
  template <bool kCrLf>
  [[gnu::always_inline]] static bool ReadVelocity(uint64_t velocity_word,
                                                  VelocitySpelling& velocity) {
    constexpr uint64_t kEndMask = kCrLf ? 0xFFFF : 0xFF;
    constexpr uint32_t kEndSize = kCrLf ? 2 : 1;
    // Up to three digits and the first byte of the line end.
    const uint32_t digits = note_on_run::LeadingDigits(static_cast<uint32_t>(velocity_word));
    if (digits - 1 >= 3 || ((velocity_word >> (8 * digits)) & kEndMask) != LineEnd<kCrLf>()) {
      return false;
    }
    const uint32_t value = note_on_line::ValueOfDigits(velocity_word, digits);
    if (value > 127) {
      return false;
    }
    const uint64_t mask = ~uint64_t{0} >> (8 * (8 - digits - kEndSize));
    velocity = {velocity_word & mask, mask, value, digits + kEndSize};
    return true;
  }

  // The line end as a number: CR LF for `kCrLf`, else LF.
  template <bool kCrLf>
  static constexpr uint64_t LineEnd() {
    return kCrLf ? note_on_line::Spelt("\r\n", 2) : '\n';
  }

  // Where the note name starts on a line that `time_word`, the line's first
  // eight bytes, starts with digits of a time, spelt like the last one taken
  // from the time's end to the name; nullptr on any other line.
  [[gnu::always_inline]] const char* NameAfterMiddle(const char* line, uint64_t time_word) const {
    using note_on_line::WordAt;
    const uint32_t time_digits = note_on_run::LeadingDigits(time_word);
    const char* const middle = line + time_digits;
    if (time_digits == 0 || WordAt(middle) != middle_front_ ||
        WordAt(middle + middle_size_ - 8) != middle_back_) {
      return nullptr;
    }
    return middle + middle_size_;
  }

  // The time that the digits leading `time_word` spell.
  [[gnu::always_inline]] static uint32_t TimeOf(uint64_t time_word) {
    return note_on_line::ValueOfLongDigits(time_word, note_on_run::LeadingDigits(time_word));
  }

  // Keeps the spelling of `line`, just taken as `event`, which ends at
  // `after`.
  void Learn(const char* line, const ChannelEvent& event, const char* after) {
    using note_on_line::WordAt;
    const char* const middle = line + note_on_run::LeadingDigits(WordAt(line));
    // " On ch=" and one or two digits, then " note=".
    middle_size_ = note_on_line::DigitValue(middle[8]) <= 9 ? 15 : 14;
    middle_front_ = WordAt(middle);
    middle_back_ = WordAt(middle + middle_size_ - 8);
    status_ = event.bytes[0];
    cr_lf_ = after[-2] == '\r';
  }

  // Until a line is taken: channel 1, CR LF, as any such line reads.
  uint64_t middle_front_ = note_on_line::Spelt(" On ch=1", 8);
  uint64_t middle_back_ = note_on_line::Spelt("=1 note=", 8);
  uint32_t middle_size_ = 14;
  char status_ = static_cast<char>(0x90);
  bool cr_lf_ = true;
};

}  // namespace t2mf
