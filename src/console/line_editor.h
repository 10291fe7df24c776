// Edits one answer line typed at the console's cursor: decodes key bytes,
// applies the editing keys and redraws only what changed, by relative moves.
// The terminal speaks UTF-8; the answer holds code page 437 bytes.
#pragma once

#include <string>
#include <string_view>

#include "console/console_output.h"

namespace mus {

// Where the editor's key bytes come from: the terminal, or a script in tests.
class KeyInput {
 public:
  static constexpr int kTimedOut = -1;
  static constexpr int kEndOfInput = -2;
  static constexpr int kWaitForever = -1;

  virtual ~KeyInput() = default;
  // The next byte (0..255); kTimedOut if none came within `timeout_ms`
  // (kWaitForever: no limit); kEndOfInput once the input has ended, and on
  // every call after that.
  virtual int ReadByte(int timeout_ms) = 0;
};

struct EditResult {
  enum class Ending { kEnter, kBreak, kEndOfInput };
  Ending ending = Ending::kEnter;
  std::string text;
};

// One edit of one line. A typed character is taken as its code page 437
// byte, so one character is one byte of the answer and one column; one with
// no such byte is refused with a beep. The field is laid out on the
// console's 80-column model: byte i stands at position start + i, shown as
// its code page 437 character, with deferred wraps written as "\r\n". At the
// end the terminal cursor stands right after the text as laid out; nothing
// else (no line end) is written.
class LineEditor {
 public:
  static constexpr int kWidth = 80;
  static constexpr size_t kMaxLength = 255;
  // An ESC with nothing after it for this long is the Esc key itself.
  static constexpr int kEscapeWaitMs = 50;

  // Both must remain live while the editor is in use.
  LineEditor(KeyInput& keys, ConsoleOutput& output);

  // REQUIRES: 0 <= start_used_columns <= 80, the console cursor's column.
  EditResult Edit(int start_used_columns);

 private:
  enum class Key {
    kIgnored,
    kCharacter,
    kTab,
    kEnter,
    kBreak,
    kEndOfInput,
    kLeft,
    kRight,
    kWordLeft,
    kWordRight,
    kHome,
    kEnd,
    kUp,
    kDown,
    kBackspace,
    kDelete,
    kEraseToEnd,
    kEraseLine,
    kInsert,
    kRefused,  // a character with no code page 437 byte, or broken UTF-8
  };
  struct KeyPress {
    Key key = Key::kIgnored;
    char character = 0;  // for kCharacter
  };
  struct ScreenCursor {
    int row = 0;     // counted from the row where the field starts
    int column = 0;  // 0..79; kWidth: after column 80, the deferred wrap waiting
    bool operator==(const ScreenCursor&) const = default;
  };

  int NextByte(int timeout_ms);
  KeyPress ReadKey();
  KeyPress ReadEscapeSequence();
  KeyPress ReadUtf8Character(int lead);
  KeyPress ReadControlSequence(char introducer);
  static Key DecodeSequence(char introducer, std::string_view parameters, char final);
  void Apply(KeyPress press);
  bool MoveCursor(Key key);
  void ChangeText(Key key);

  bool TypeCharacter(char c);
  void TypeTab();
  void MoveRight();
  void WordLeft();
  void WordRight();
  void Beep() { output_.Write("\a"); }

  void Redraw();
  void PlaceCursor(size_t index);
  void WriteCell(size_t index, char c);
  void MoveTo(ScreenCursor target);
  ScreenCursor CellOf(size_t index) const;

  KeyInput& keys_;
  ConsoleOutput& output_;
  int pushed_back_ = KeyInput::kTimedOut;  // a byte read ahead, if not kTimedOut

  std::string text_;
  size_t cursor_ = 0;
  bool insert_mode_ = false;

  int start_ = 0;
  std::string shown_;  // what the field's cells show now, blanks included
  ScreenCursor screen_;
};

}  // namespace mus
