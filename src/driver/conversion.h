// The main sequence of a run: the opening dialogue, the event text file, one
// voice track per score name (the header track before the first), and the
// converter command at the end.
#pragma once

#include "console/console.h"
#include "driver/conversion_state.h"
#include "system/dos_path.h"
#include "system/open_files.h"

namespace mus {

// The work directory of every file, and the converter's command word.
constexpr std::string_view kWorkDirectory = "C:\\MELDAK\\";
constexpr std::string_view kConverterCommand = "T2MF ";

// Clears the screen, asks for the score names, the MIDI name and the tempo
// multiplier, and forms the two paths.
void RunOpeningDialogue(ConversionState& state, Console& console);

// Runs the whole conversion. Returns the exit status of a run that got to
// its end: 0, or 1 when the converter command failed or was not found.
// Failures raise RunTimeError; the caller reports them and closes `files`.
int RunConversion(ConversionState& state, Console& console, OpenFiles& files,
                  const DriveRoots& roots);

}  // namespace mus
