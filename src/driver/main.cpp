// mus: combines score files into one event text file and runs the MIDI
// converter on it. Everything comes from the console dialogue; the only
// arguments are --help and --version.
#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <memory>
#include <new>
#include <string_view>

#include "console/console.h"
#include "console/pipe_answers.h"
#include "console/run_time_report.h"
#include "console/terminal.h"
#include "console/terminal_answers.h"
#include "driver/conversion.h"

namespace {

constexpr const char* kUsage =
    "usage: mus\n"
    "       mus --help | --version\n"
    "\n"
    "Combines score files (C:\\MELDAK\\<name>.MUS) into one MIDI file. The names,\n"
    "the MIDI name, the tempo multiplier and the settings of every track are asked\n"
    "on the console; answers may be typed or piped in, one per line. The event\n"
    "text goes to C:\\MELDAK\\<midi name>.TXT, then \"T2MF <text> <midi>\" runs.\n"
    "\n"
    "Drive C: is the directory $MUS_DRIVE_C (default: the current directory).\n"
    "Another drive X: would be $MUS_DRIVE_X, but no run reaches one: every path\n"
    "of the dialogue is on C:, and a name cannot hold a colon. $COMSPEC, when\n"
    "set, names the program that runs the converter command as \"/C <command>\".\n"
    "A variable that is set but empty counts as unset.\n"
    "\n"
    "Exit status: 0 done, 1 a run-time error or a failed converter, 2 bad\n"
    "arguments, 130 Ctrl+C.\n";

constexpr const char* kVersion = "mus 1.0.0\n";

bool IsOption(std::string_view argument) { return argument.size() > 1 && argument.front() == '-'; }

// Returns the exit status for arguments that end the program before the dialogue.
int HandleArguments(int argc, char** argv) {
  std::string_view first = argv[1];
  if (argc == 2 && (first == "-h" || first == "--help")) {
    std::fputs(kUsage, stdout);
    return 0;
  }
  if (argc == 2 && first == "--version") {
    std::fputs(kVersion, stdout);
    return 0;
  }
  for (int i = 1; i < argc; ++i) {
    std::string_view argument = argv[i];
    if (IsOption(argument) && argument != "-h" && argument != "--help" && argument != "--version") {
      std::fprintf(stderr, "mus: unknown option '%s'\n", argv[i]);
      break;
    }
  }
  std::fputs(kUsage, stderr);
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc > 1) return HandleArguments(argc, argv);
  // A size limit must fail the write ("Disk full"), not kill the program.
  signal(SIGXFSZ, SIG_IGN);

  bool interactive = mus::StdinAndStdoutAreTerminals();
  mus::StdoutOutput output;
  std::unique_ptr<mus::AnswerSource> answers;
  if (interactive) {
    answers = std::make_unique<mus::TerminalAnswers>();
  } else {
    answers = std::make_unique<mus::PipeAnswers>(STDIN_FILENO);
  }
  mus::Console console(output, *answers);
  mus::OpenFiles files;
  mus::ConversionState state;
  std::function<void()> wait_for_key;
  if (interactive) wait_for_key = mus::WaitForAnyKey;
  auto report = [&](const mus::RunTimeError& error) {
    return mus::ReportRunTimeError(
        console, error, [&files] { files.CloseAllQuietly(); }, wait_for_key);
  };
  try {
    return mus::RunConversion(state, console, files, [&console](std::string_view line) {
      // The converter's output starts on a line of its own.
      return mus::RunCommandLine(line, mus::DriveRootFromEnvironment, [&console] {
        console.EndOpenLine();
        console.Flush();
      });
    });
  } catch (const mus::RunTimeError& error) {
    return report(error);
  } catch (const std::bad_alloc&) {
    return report(mus::RunTimeError("Out of memory"));
  }
}
