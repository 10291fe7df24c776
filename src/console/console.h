// The 80-column console: shows texts and numbers with the fit test and the
// deferred wrap, asks text and number questions with the redo sequence.
// Every byte of the transcript passes through here, so the cursor column is
// always known; answers come from an AnswerSource (terminal editor or pipe).
#pragma once

#include <string>
#include <string_view>

#include "console/console_output.h"
#include "runtime/echo.h"

namespace mus {

class Console;

// Reads one answer line typed at the console's cursor. REQUIRES: on return
// the console's cursor stands right after the answer as shown (no line end
// yet). Throws RunTimeError("Input past end") or RunTimeError::Break().
class AnswerSource {
 public:
  virtual ~AnswerSource() = default;
  virtual std::string ReadAnswer(Console& console) = 0;
};

class Console : public Echo {
 public:
  static constexpr int kWidth = 80;

  // Both must remain live while the console is in use.
  Console(ConsoleOutput& output, AnswerSource& answers);

  void ClearScreen();
  // Each text with the fit test: a text longer than the room left on a
  // line that is not empty starts on a new line. ShowText (from Echo) shows one.
  void Show(std::span<const ShownText> texts) override;
  void ShowNumber(float value, bool line_end);
  std::string AskText(std::string_view prompt);
  float AskNumber(std::string_view prompt);
  // A text question that shows its default: `label` (ending in "<"),
  // `default_text` and "> ", each shown with the fit test and none of them
  // the prompt, so that a repeated question shows only "? ". The caller
  // applies the default to an empty answer; a number default is passed as
  // its ShownNumber text.
  std::string AskWithDefault(std::string_view label, std::string_view default_text);

  // Starts a new line: the cursor goes to column 1 of the next line.
  void NewLine();
  // Writes `text` at the cursor without the fit test, wrapping after column 80.
  void WriteWrapped(std::string_view text);
  // Moves the cursor model as if `text` had been written by WriteWrapped,
  // for text that the line editor has already put on the screen.
  void NoteShown(std::string_view text);
  // Starts a new line unless the cursor is in column 1.
  void EndOpenLine();

  // Characters on the cursor's line, 0 to 80 (80: the deferred wrap waits).
  int used_columns() const { return used_columns_; }
  ConsoleOutput& output() { return output_; }
  void Flush() { output_.Flush(); }

 private:
  void ShowFitted(std::string_view text, bool line_end);
  // Shows `texts` straight into the output's buffer when each one fits where
  // it comes, as nearly every echo does; false, with nothing shown, if not.
  bool ShowInBuffer(std::span<const ShownText> texts);
  // Shows `texts` one by one with the 80-column rules: out of line, being
  // rare, so that the usual echo sets up no frame for it.
  [[gnu::noinline]] void ShowEach(std::span<const ShownText> texts);
  // What every question does before it takes the answer apart: the prompt,
  // "? ", the answer line as typed, and the line end.
  std::string ReadAnswerLine(std::string_view prompt);
  void RedoFromStart(std::string_view message);

  ConsoleOutput& output_;
  AnswerSource& answers_;
  int used_columns_ = 0;
};

}  // namespace mus
