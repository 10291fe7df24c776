/*
 * Gets an answer typed at the terminal by running LineEditor in raw mode for just that one line.
 */
#include "console/terminal_answers.h"

#include "console/line_editor.h"
#include "console/terminal.h"
#include "runtime/run_time_error.h"

namespace mus {

namespace {

class StdinKeys : public KeyInput {
 public:
  int ReadByte(int timeout_ms) override { return ReadStdinByte(timeout_ms); }
};

// `raw` ends with this function, before ReadAnswer can throw for a break.
EditResult EditInRawMode(Console& console) {
  RawTerminal raw;
  StdinKeys keys;
  LineEditor editor(keys, console.output());
  return editor.Edit(console.used_columns());
}

}  // namespace

std::string TerminalAnswers::ReadAnswer(Console& console) {
  console.Flush();
  EditResult result = EditInRawMode(console);
  // Done before the switch, so text left on the screen is noted for a break or end of input too.
  console.NoteShown(result.text);
  switch (result.ending) {
    case EditResult::Ending::kBreak:
      throw RunTimeError::Break();
    case EditResult::Ending::kEndOfInput:
      throw RunTimeError("Input past end");
    case EditResult::Ending::kEnter:
      break;
  }
  return result.text;
}

}  // namespace mus
