// The main sequence of a run: the opening dialogue, the event text file, one
// voice track per score name (the header track before the first), and the
// converter command at the end.
#pragma once

#include <functional>

#include "console/console.h"
#include "driver/conversion_state.h"
#include "system/command_line.h"
#include "system/open_files.h"

namespace mus {

// The work directory of every file, and the converter's command word.
constexpr std::string_view kWorkDirectory = "C:\\MELDAK\\";
constexpr std::string_view kConverterCommand = "T2MF ";

// Clears the screen, asks for the score names, the MIDI name and the tempo
// multiplier, and forms the two paths.
void RunOpeningDialogue(ConversionState& state, Console& console);

// Runs one command line; RunCommandLine in the program (which ends the open
// console line before the command starts), a stand-in in tests.
using CommandRunner = std::function<CommandResult(std::string_view line)>;

// Runs the whole conversion. Returns the exit status of a run that got to
// its end: 0, or 1 when the converter command failed or was not found.
// Failures raise RunTimeError; the caller reports them and closes `files`.
int RunConversion(ConversionState& state, Console& console, OpenFiles& files,
                  const CommandRunner& run_command);

}  // namespace mus
