// A terminal screen for tests: plays UTF-8 text (one column a character), CR,
// LF, BEL, BS, relative moves, erase-to-line-end, cursor home and clear
// screen on a grid with the deferred wrap; records anything else.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace test_support {

class ScreenEmulator {
 public:
  // Rows scroll up past `height`; rows that scrolled off stay readable.
  explicit ScreenEmulator(int width = 80, int height = 24);

  void Feed(std::string_view bytes);

  // Row `row` (0: the first row ever shown) in UTF-8, without its trailing
  // blanks.
  std::string Row(int row) const;
  int row_count() const { return static_cast<int>(rows_.size()); }
  int cursor_row() const { return row_; }
  int cursor_column() const { return column_; }  // 0-based
  // A character landed in the last column and the wrap waits for the next.
  bool wrap_waiting() const { return wrap_waiting_; }
  int beeps() const { return beeps_; }
  // Bytes and sequences this screen does not know, e.g. absolute moves,
  // control bytes it has no use for, and bytes that are no UTF-8.
  const std::vector<std::string>& unexpected() const { return unexpected_; }

 private:
  void FeedNormal(char byte);
  void FeedUtf8(unsigned char byte);
  void FeedSequence(char byte);
  void FinishSequence(char final);
  void ClearScreen();
  void Put(char32_t c);
  void LineFeed();
  int ParameterOr(int fallback) const;

  int width_;
  int height_;
  std::vector<std::u32string> rows_;
  int top_ = 0;  // the first row on the screen
  int row_ = 0;
  int column_ = 0;
  bool wrap_waiting_ = false;
  int beeps_ = 0;
  std::vector<std::string> unexpected_;

  enum class State { kNormal, kEscape, kControlSequence };
  State state_ = State::kNormal;
  std::string parameters_;
  char32_t character_ = 0;  // a UTF-8 character read so far
  int continuations_left_ = 0;
};

}  // namespace test_support
