// Test program for the pty tests: asks text questions on the terminal the
// way mus does and shows each answer as "[answer]" on a line of its own.
// Usage: ask_driver [wait-key] QUESTIONS [TEXT_BEFORE_EACH_QUESTION]
// ("wait-key": first waits for a key press).
// Ctrl+C shows "*Break*" and exits with 130; other run-time errors show
// their message and exit with 1.
#include <cstdlib>
#include <string>
#include <string_view>

#include "console/console.h"
#include "console/terminal.h"
#include "console/terminal_answers.h"
#include "runtime/run_time_error.h"

int main(int argc, char** argv) {
  bool wait_key = argc > 1 && std::string_view(argv[1]) == "wait-key";
  if (wait_key) {
    --argc;
    ++argv;
  }
  int questions = argc > 1 ? std::atoi(argv[1]) : 1;
  std::string text_before = argc > 2 ? argv[2] : "";
  if (wait_key) mus::WaitForAnyKey();
  mus::StdoutOutput output;
  mus::TerminalAnswers answers;
  mus::Console console(output, answers);
  try {
    for (int i = 0; i < questions; ++i) {
      console.ShowText(text_before, false);
      std::string answer = console.AskText("");
      console.ShowText("[" + answer + "]", true);
    }
  } catch (const mus::RunTimeError& error) {
    console.EndOpenLine();
    console.ShowText(error.message(), true);
    console.Flush();
    return error.is_break() ? 130 : 1;
  }
  console.Flush();
  return 0;
}
