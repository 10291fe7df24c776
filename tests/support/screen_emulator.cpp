/*
 * Plays a byte stream onto a grid of code points that tests read back row by row. Feed() sends
 * each byte to UTF-8 assembly, to plain and control characters, or to escape sequences; what is
 * half read stays in fields, so a character or sequence may be split between calls. Rows are
 * numbered from the first ever shown: rows_ only grows, and top_ moves down as the screen scrolls.
 */
#include "support/screen_emulator.h"

#include <algorithm>

namespace test_support {

namespace {

// A lead byte carries the highest bits and each continuation byte six more: U+00E9 becomes 0xC3
// 0xA9.
void AppendUtf8(std::string& text, char32_t c) {
  auto continuation = [c](int shift) { return static_cast<char>(0x80 | ((c >> shift) & 0x3F)); };
  if (c < 0x80) {
    text += static_cast<char>(c);
  } else if (c < 0x800) {
    text += static_cast<char>(0xC0 | (c >> 6));
    text += continuation(0);
  } else if (c < 0x10000) {
    text += static_cast<char>(0xE0 | (c >> 12));
    text += continuation(6);
    text += continuation(0);
  } else {
    text += static_cast<char>(0xF0 | (c >> 18));
    text += continuation(12);
    text += continuation(6);
    text += continuation(0);
  }
}

}  // namespace

ScreenEmulator::ScreenEmulator(int width, int height)
    : width_(width), height_(height), rows_(1, std::u32string(width, U' ')) {}

void ScreenEmulator::Feed(std::string_view bytes) {
  for (char byte : bytes) {
    // While a character is unfinished even an ASCII byte goes to FeedUtf8(), which notices the
    // cut.
    if (continuations_left_ > 0 || static_cast<unsigned char>(byte) >= 0x80) {
      FeedUtf8(static_cast<unsigned char>(byte));
    } else if (state_ == State::kNormal) {
      FeedNormal(byte);
    } else {
      FeedSequence(byte);
    }
  }
}

std::string ScreenEmulator::Row(int row) const {
  if (row < 0 || row >= row_count()) return {};
  std::u32string cells = rows_[row];
  // In a blank row the search gives npos, and npos + 1 is 0, so the whole row is erased.
  cells.erase(cells.find_last_not_of(U' ') + 1);
  std::string text;
  for (char32_t c : cells) AppendUtf8(text, c);
  return text;
}

// Only characters count, not their encodings: an overlong form is taken
// like any other.
void ScreenEmulator::FeedUtf8(unsigned char byte) {
  bool continuation = (byte & 0xC0) == 0x80;
  if (continuations_left_ > 0 && !continuation) {
    unexpected_.push_back("cut UTF-8 character");
    continuations_left_ = 0;
    // The byte that cut the character is played anew as a letter, control byte or lead byte. The
    // count must be zero by now, or this would call itself without end.
    Feed(std::string_view(reinterpret_cast<const char*>(&byte), 1));
    return;
  }
  if (continuation && continuations_left_ == 0) {
    unexpected_.push_back("stray UTF-8 byte " + std::to_string(byte));
    return;
  }
  if (continuation) {
    character_ = (character_ << 6) | (byte & 0x3F);
    if (--continuations_left_ == 0) Put(character_);
    return;
  }
  int length = byte >= 0xF0 ? 4 : byte >= 0xE0 ? 3 : byte >= 0xC0 ? 2 : 0;
  if (length == 0 || byte > 0xF4) {
    unexpected_.push_back("byte " + std::to_string(byte));
    return;
  }
  // Keeps the lead byte's payload: 0xE2 has length 3, the mask is 0x0F and 2 remains. With 0x82
  // and 0xAC after it the character becomes U+20AC.
  character_ = byte & (0x7F >> length);
  continuations_left_ = length - 1;
}

void ScreenEmulator::FeedNormal(char byte) {
  unsigned char code = static_cast<unsigned char>(byte);
  if (code >= 32 && code != 127) {
    Put(code);
    return;
  }
  switch (byte) {
    case '\r':
      column_ = 0;
      wrap_waiting_ = false;
      break;
    case '\n':
      LineFeed();
      break;
    case '\a':
      ++beeps_;
      break;
    case '\b':
      column_ = std::max(0, column_ - 1);
      wrap_waiting_ = false;
      break;
    case '\x1b':
      state_ = State::kEscape;
      break;
    default:
      unexpected_.push_back("control byte " + std::to_string(code));
  }
}

void ScreenEmulator::FeedSequence(char byte) {
  if (state_ == State::kEscape) {
    parameters_.clear();
    state_ = State::kControlSequence;
    if (byte != '[') {
      unexpected_.push_back(std::string("ESC ") + byte);
      state_ = State::kNormal;
    }
    return;
  }
  // Bytes of this range are collected; the first one outside it ends the sequence and selects the
  // action.
  if (byte >= 0x20 && byte <= 0x3F) {
    parameters_ += byte;
    return;
  }
  state_ = State::kNormal;
  FinishSequence(byte);
}

void ScreenEmulator::FinishSequence(char final) {
  int count = ParameterOr(1);
  bool plain_count = parameters_.find_first_not_of("0123456789") == std::string::npos;
  // A sequence cancels a waiting wrap, known or not; the cursor stays in the last column, so ESC
  // [K then blanks the character just put there.
  wrap_waiting_ = false;
  if (plain_count && final == 'A') {
    row_ = std::max(top_, row_ - count);
  } else if (plain_count && final == 'B') {
    // Moving down makes no rows: on a fresh screen only row 0 exists, so the cursor stays there.
    row_ = std::min(top_ + height_ - 1, std::min(row_ + count, row_count() - 1));
  } else if (plain_count && final == 'C') {
    column_ = std::min(width_ - 1, column_ + count);
  } else if (plain_count && final == 'D') {
    column_ = std::max(0, column_ - count);
  } else if (final == 'K' && (parameters_.empty() || parameters_ == "0")) {
    std::fill(rows_[row_].begin() + column_, rows_[row_].end(), U' ');
  } else if (final == 'H' && parameters_.empty()) {
    row_ = top_;
    column_ = 0;
  } else if (final == 'J' && parameters_ == "2") {
    ClearScreen();
  } else {
    unexpected_.push_back("ESC [" + parameters_ + final);
  }
}

// The rows on the screen become blank; those that scrolled off stay.
void ScreenEmulator::ClearScreen() {
  for (int row = top_; row < row_count(); ++row) {
    std::fill(rows_[row].begin(), rows_[row].end(), U' ');
  }
}

// With the deferred wrap, a character in the last column leaves the cursor
// there; the next character first moves to a new row.
void ScreenEmulator::Put(char32_t c) {
  // At width 80 the 80th character leaves column_ at 79; the 81st lands in column 0 of the next
  // row.
  if (wrap_waiting_) {
    column_ = 0;
    LineFeed();
  }
  rows_[row_][column_] = c;
  if (column_ == width_ - 1) {
    wrap_waiting_ = true;
  } else {
    ++column_;
  }
}

// The column is kept; only CR or a wrap returns it to 0. As row_ grows by one, a single new row is
// enough. At height 24, reaching row 24 makes top_ 1.
void ScreenEmulator::LineFeed() {
  wrap_waiting_ = false;
  ++row_;
  if (row_ == row_count()) rows_.emplace_back(width_, U' ');
  if (row_ >= top_ + height_) top_ = row_ - height_ + 1;
}

// A missing or zero count gives `fallback`, and so does a list such as "1;5".
int ScreenEmulator::ParameterOr(int fallback) const {
  if (parameters_.empty()) return fallback;
  int value = 0;
  for (char digit : parameters_) {
    if (digit < '0' || digit > '9') return fallback;
    value = value * 10 + (digit - '0');
  }
  return value == 0 ? fallback : value;
}

}  // namespace test_support
