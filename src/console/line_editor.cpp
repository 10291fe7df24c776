#include "console/line_editor.h"

#include <optional>
#include <string_view>

#include "console/code_page_437.h"

namespace mus {

namespace {

constexpr int kEscape = 27;
// Once ESC [ or ESC O has come, the rest of the sequence is on its way;
// waiting longer for it only matters on slow links.
constexpr int kSequenceWaitMs = 500;
// Longer parameter strings belong to no key this editor knows.
constexpr size_t kMaxParameterLength = 8;
constexpr int kTabWidth = 8;
constexpr int kCtrlD = 4;

// The length of the UTF-8 sequence that `lead` starts, 0 if it starts none
// (a continuation byte, or one that only an overlong or out-of-range
// sequence could start).
int Utf8Length(int lead) {
  if (lead >= 0xC2 && lead <= 0xDF) return 2;
  if (lead >= 0xE0 && lead <= 0xEF) return 3;
  if (lead >= 0xF0 && lead <= 0xF4) return 4;
  return 0;
}

bool IsContinuation(int byte) { return byte >= 0 && (byte & 0xC0) == 0x80; }

// Words, for Ctrl+Left and Ctrl+Right, are runs of ASCII letters and digits.
bool IsWordCharacter(char c) {
  return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

std::string ControlSequence(int count, char final) {
  return "\x1b[" + std::to_string(count) + final;
}

}  // namespace

LineEditor::LineEditor(KeyInput& keys, ConsoleOutput& output) : keys_(keys), output_(output) {}

EditResult LineEditor::Edit(int start_used_columns) {
  text_.clear();
  cursor_ = 0;
  insert_mode_ = false;
  start_ = start_used_columns;
  shown_.clear();
  screen_ = {0, start_used_columns};
  for (;;) {
    KeyPress press = ReadKey();
    std::optional<EditResult::Ending> ending;
    if (press.key == Key::kEnter) ending = EditResult::Ending::kEnter;
    if (press.key == Key::kBreak) ending = EditResult::Ending::kBreak;
    if (press.key == Key::kEndOfInput) ending = EditResult::Ending::kEndOfInput;
    if (ending) {
      PlaceCursor(text_.size());
      output_.Flush();
      return {*ending, text_};
    }
    Apply(press);
    Redraw();
    output_.Flush();
  }
}

int LineEditor::NextByte(int timeout_ms) {
  if (pushed_back_ == KeyInput::kTimedOut) return keys_.ReadByte(timeout_ms);
  int byte = pushed_back_;
  pushed_back_ = KeyInput::kTimedOut;
  return byte;
}

LineEditor::KeyPress LineEditor::ReadKey() {
  int byte = NextByte(KeyInput::kWaitForever);
  if (byte == KeyInput::kEndOfInput) return {Key::kEndOfInput};
  if (byte == kEscape) return ReadEscapeSequence();
  if (byte >= 0x80) return ReadUtf8Character(byte);
  if (byte >= 32 && byte != 127) return {Key::kCharacter, static_cast<char>(byte)};
  switch (byte) {
    case '\r':
    case '\n':
      return {Key::kEnter};
    case 127:
    case '\b':
      return {Key::kBackspace};
    case '\t':
      return {Key::kTab};
    case 3:
      return {Key::kBreak};
    case kCtrlD:
      // As Unix users expect: on an empty answer it ends the input, as the
      // end of a pipe does; otherwise it is a control key like any other.
      return {text_.empty() ? Key::kEndOfInput : Key::kIgnored};
    default:
      return {Key::kIgnored};
  }
}

LineEditor::KeyPress LineEditor::ReadEscapeSequence() {
  int next = NextByte(kEscapeWaitMs);
  if (next == KeyInput::kTimedOut || next == KeyInput::kEndOfInput) return {Key::kEraseLine};
  if (next == '[' || next == 'O') return ReadControlSequence(static_cast<char>(next));
  // ESC before another key is the Alt modifier, which no key here uses.
  // A second ESC starts that key's own sequence, so it is read again.
  if (next == kEscape) pushed_back_ = next;
  // The rest of a character's UTF-8 goes with its lead byte.
  if (next >= 0x80) ReadUtf8Character(next);
  return {Key::kIgnored};
}

// The bytes of one typed character come together; a byte that cannot
// continue it is a key of its own.
LineEditor::KeyPress LineEditor::ReadUtf8Character(int lead) {
  static constexpr char32_t kSmallest[] = {0, 0, 0x80, 0x800, 0x10000};
  int length = Utf8Length(lead);
  if (length == 0) return {Key::kRefused};
  char32_t character = static_cast<char32_t>(lead & (0x7F >> length));
  for (int i = 1; i < length; ++i) {
    int byte = NextByte(kSequenceWaitMs);
    if (!IsContinuation(byte)) {
      if (byte >= 0) pushed_back_ = byte;
      return {Key::kRefused};
    }
    character = (character << 6) | static_cast<char32_t>(byte & 0x3F);
  }
  // An overlong form is no UTF-8: refused like any broken sequence.
  std::optional<unsigned char> byte = Cp437Byte(character);
  if (character < kSmallest[length] || !byte) return {Key::kRefused};
  return {Key::kCharacter, static_cast<char>(*byte)};
}

// The keys a terminal sends as ESC [ or ESC O sequences, by introducer,
// parameters and final byte.
LineEditor::Key LineEditor::DecodeSequence(char introducer, std::string_view parameters,
                                           char final) {
  struct SequenceKey {
    char introducer;
    std::string_view parameters;
    char final;
    Key key;
  };
  static constexpr SequenceKey kKeys[] = {
      {'[', "", 'A', Key::kUp},
      {'O', "", 'A', Key::kUp},
      {'[', "", 'B', Key::kDown},
      {'O', "", 'B', Key::kDown},
      {'[', "", 'C', Key::kRight},
      {'O', "", 'C', Key::kRight},
      {'[', "", 'D', Key::kLeft},
      {'O', "", 'D', Key::kLeft},
      {'[', "1;5", 'C', Key::kWordRight},
      {'[', "5", 'C', Key::kWordRight},
      {'O', "5", 'C', Key::kWordRight},
      {'[', "1;5", 'D', Key::kWordLeft},
      {'[', "5", 'D', Key::kWordLeft},
      {'O', "5", 'D', Key::kWordLeft},
      {'[', "", 'H', Key::kHome},
      {'O', "", 'H', Key::kHome},
      {'[', "1", '~', Key::kHome},
      {'[', "7", '~', Key::kHome},
      {'[', "", 'F', Key::kEnd},
      {'O', "", 'F', Key::kEnd},
      {'[', "4", '~', Key::kEnd},
      {'[', "8", '~', Key::kEnd},
      {'[', "2", '~', Key::kInsert},
      {'[', "3", '~', Key::kDelete},
      {'[', "1;5", 'F', Key::kEraseToEnd},
      {'[', "4;5", '~', Key::kEraseToEnd},
      {'[', "8;5", '~', Key::kEraseToEnd},
  };
  for (const SequenceKey& known : kKeys) {
    if (known.introducer == introducer && known.parameters == parameters && known.final == final) {
      return known.key;
    }
  }
  return Key::kIgnored;
}

LineEditor::KeyPress LineEditor::ReadControlSequence(char introducer) {
  std::string parameters;
  for (;;) {
    int byte = NextByte(kSequenceWaitMs);
    if (byte < 0) return {Key::kIgnored};
    if (byte >= 0x20 && byte <= 0x3F) {  // parameter and intermediate bytes
      if (parameters.size() < kMaxParameterLength) parameters += static_cast<char>(byte);
      continue;
    }
    if (byte < 0x40 || byte > 0x7E) {
      // A control byte cut the sequence short; it is a key of its own.
      pushed_back_ = byte;
      return {Key::kIgnored};
    }
    return {DecodeSequence(introducer, parameters, static_cast<char>(byte))};
  }
}

void LineEditor::Apply(KeyPress press) {
  if (press.key == Key::kCharacter) {
    TypeCharacter(press.character);
  } else if (!MoveCursor(press.key)) {
    ChangeText(press.key);
  }
}

// The keys that only move the cursor; false for any other key.
bool LineEditor::MoveCursor(Key key) {
  switch (key) {
    case Key::kLeft:
      if (cursor_ > 0) --cursor_;
      return true;
    case Key::kRight:
      MoveRight();
      return true;
    case Key::kWordLeft:
      WordLeft();
      return true;
    case Key::kWordRight:
      WordRight();
      return true;
    case Key::kHome:
      cursor_ = 0;
      return true;
    case Key::kEnd:
      cursor_ = text_.size();
      return true;
    default:
      return false;
  }
}

// The keys that change the text or the mode; others do nothing here.
void LineEditor::ChangeText(Key key) {
  switch (key) {
    case Key::kTab:
      TypeTab();
      break;
    case Key::kBackspace:
      if (cursor_ > 0) text_.erase(--cursor_, 1);
      break;
    case Key::kDelete:
      if (cursor_ < text_.size()) text_.erase(cursor_, 1);
      break;
    case Key::kEraseToEnd:
      text_.erase(cursor_);
      break;
    case Key::kEraseLine:
      text_.clear();
      cursor_ = 0;
      break;
    case Key::kInsert:
      insert_mode_ = !insert_mode_;
      break;
    case Key::kUp:
    case Key::kDown:
    case Key::kRefused:
      Beep();
      break;
    default:  // the endings are Edit's; ignored keys do nothing
      break;
  }
}

// Overwrites the character at the cursor, or inserts before it; a character
// that would make the line longer than kMaxLength is refused with a beep.
bool LineEditor::TypeCharacter(char c) {
  bool lengthens = insert_mode_ || cursor_ == text_.size();
  if (lengthens && text_.size() >= kMaxLength) {
    Beep();
    return false;
  }
  if (lengthens) {
    text_.insert(cursor_, 1, c);
  } else {
    text_[cursor_] = c;
  }
  ++cursor_;
  return true;
}

void LineEditor::TypeTab() {
  size_t blanks = kTabWidth - cursor_ % kTabWidth;
  for (size_t i = 0; i < blanks; ++i) {
    if (!TypeCharacter(' ')) return;
  }
}

void LineEditor::MoveRight() {
  if (cursor_ < text_.size()) {
    ++cursor_;
  } else {
    TypeCharacter(' ');
  }
}

void LineEditor::WordLeft() {
  while (cursor_ > 0 && !IsWordCharacter(text_[cursor_ - 1])) --cursor_;
  while (cursor_ > 0 && IsWordCharacter(text_[cursor_ - 1])) --cursor_;
}

void LineEditor::WordRight() {
  while (cursor_ < text_.size() && IsWordCharacter(text_[cursor_])) ++cursor_;
  while (cursor_ < text_.size() && !IsWordCharacter(text_[cursor_])) ++cursor_;
}

// Rewrites the cells from the first to the last one that differ from what
// is shown (cells past the text's end become blanks), then puts the
// terminal cursor at the edit cursor.
void LineEditor::Redraw() {
  std::string wanted = text_;
  if (wanted.size() < shown_.size()) wanted.resize(shown_.size(), ' ');
  size_t first = 0;
  while (first < shown_.size() && wanted[first] == shown_[first]) ++first;
  size_t end = wanted.size();
  while (end > first && end <= shown_.size() && wanted[end - 1] == shown_[end - 1]) --end;
  for (size_t i = first; i < end; ++i) WriteCell(i, wanted[i]);
  shown_ = std::move(wanted);
  PlaceCursor(cursor_);
}

// Puts the terminal cursor before character `index`. After a text that ends
// in column 80 it stands in column 80, as the deferred wrap leaves it.
void LineEditor::PlaceCursor(size_t index) {
  size_t position = start_ + index;
  bool after_full_row = index == text_.size() && position > 0 && position % kWidth == 0;
  if (!after_full_row) {
    MoveTo(CellOf(index));
    return;
  }
  ScreenCursor waiting{static_cast<int>(position / kWidth) - 1, kWidth};
  if (screen_ == waiting) return;
  if (index > 0) {
    // Rewriting the row's last character leaves the wrap waiting again.
    WriteCell(index - 1, text_[index - 1]);
  } else {
    // The console's text filled the row before the field: stand on its end.
    MoveTo({0, kWidth - 1});
  }
}

void LineEditor::WriteCell(size_t index, char c) {
  ScreenCursor cell = CellOf(index);
  MoveTo(cell);
  output_.WriteText(std::string_view(&c, 1));
  screen_.column = cell.column + 1;
}

// Relative moves only: the field starts wherever the console left the cursor.
void LineEditor::MoveTo(ScreenCursor target) {
  if (target.row > screen_.row) {
    // Line feeds rather than cursor-down: a field's new row may be below
    // the screen's last one, and only a line feed scrolls.
    for (int row = screen_.row; row < target.row; ++row) output_.Write("\r\n");
    screen_ = {target.row, 0};
  } else if (screen_.column == kWidth) {
    // Where a waiting wrap stands differs between terminals; CR does not.
    output_.Write("\r");
    screen_.column = 0;
  }
  if (target.row < screen_.row) {
    output_.Write(ControlSequence(screen_.row - target.row, 'A'));
    screen_.row = target.row;
  }
  if (target.column == screen_.column) return;
  if (target.column == 0) {
    output_.Write("\r");
  } else if (target.column > screen_.column) {
    output_.Write(ControlSequence(target.column - screen_.column, 'C'));
  } else {
    output_.Write(ControlSequence(screen_.column - target.column, 'D'));
  }
  screen_.column = target.column;
}

LineEditor::ScreenCursor LineEditor::CellOf(size_t index) const {
  size_t position = start_ + index;
  return {static_cast<int>(position / kWidth), static_cast<int>(position % kWidth)};
}

}  // namespace mus
