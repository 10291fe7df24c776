/*
 * Replays terminal output onto a grid of text rows that can be read back. Feed hands each byte to
 * one of two handlers by state_, which outlives the call, so an escape sequence may be split
 * between calls. Rows are numbered from the first one written, and top_ is the first still on
 * screen. Input it does not handle is noted in unexpected_.
 */
#include "screen_emulator.h"

#include <algorithm>

namespace mus {

ScreenEmulator::ScreenEmulator(int width, int height)
    : width_(width), height_(height), rows_(1, std::string(width, ' ')) {}

void ScreenEmulator::Feed(std::string_view bytes) {
  for (char byte : bytes) {
    if (state_ == State::kNormal) {
      FeedNormal(byte);
    } else {
      FeedSequence(byte);
    }
  }
}

std::string ScreenEmulator::Row(int row) const {
  if (row < 0 || row >= row_count()) return {};
  std::string text = rows_[row];
  // In a blank row the search gives npos, and npos + 1 wraps to 0, so the whole text is erased.
  text.erase(text.find_last_not_of(' ') + 1);
  return text;
}

void ScreenEmulator::FeedNormal(char byte) {
  unsigned char code = static_cast<unsigned char>(byte);
  // Bytes from 128 up count as printable and take a column each, so a two-byte UTF-8 character
  // fills two.
  if (code >= 32 && code != 127) {
    Put(byte);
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
  if (byte >= 0x20 && byte <= 0x3F) {
    parameters_ += byte;
    return;
  }
  state_ = State::kNormal;
  FinishSequence(byte);
}

void ScreenEmulator::FinishSequence(char final) {
  // A missing or zero count means 1: ESC [A and ESC [0A both go up one row.
  int count = ParameterOr(1);
  bool plain_count = parameters_.find_first_not_of("0123456789") == std::string::npos;
  wrap_waiting_ = false;
  if (plain_count && final == 'A') {
    row_ = std::max(top_, row_ - count);
  } else if (plain_count && final == 'B') {
    // Moving down adds no rows: with 3 rows, the cursor in row 1 and a count of 5, it stops at row
    // 2.
    row_ = std::min(top_ + height_ - 1, std::min(row_ + count, row_count() - 1));
  } else if (plain_count && final == 'C') {
    column_ = std::min(width_ - 1, column_ + count);
  } else if (plain_count && final == 'D') {
    column_ = std::max(0, column_ - count);
  } else if (final == 'K' && (parameters_.empty() || parameters_ == "0")) {
    std::fill(rows_[row_].begin() + column_, rows_[row_].end(), ' ');
  } else {
    unexpected_.push_back("ESC [" + parameters_ + final);
  }
}

// With the deferred wrap, a character in the last column leaves the cursor
// there; the next character first moves to a new row.
void ScreenEmulator::Put(char c) {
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

void ScreenEmulator::LineFeed() {
  wrap_waiting_ = false;
  ++row_;
  // row_ grows by one at a time, so one new row keeps it a valid index.
  if (row_ == row_count()) rows_.emplace_back(width_, ' ');
  // With a height_ of 24, reaching row 24 makes top_ 1; row 0 stays readable, but the cursor can
  // no longer go up to it.
  if (row_ >= top_ + height_) top_ = row_ - height_ + 1;
}

int ScreenEmulator::ParameterOr(int fallback) const {
  if (parameters_.empty()) return fallback;
  int value = 0;
  for (char digit : parameters_) {
    if (digit < '0' || digit > '9') return fallback;
    value = value * 10 + (digit - '0');
  }
  return value == 0 ? fallback : value;
}

}  // namespace mus
