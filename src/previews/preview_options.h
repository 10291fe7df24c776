// The command-line options of t2mf that ask for a picture or a sound of the
// MIDI file: --roll FILE, --audio FILE (also --wav FILE), --audio-type TYPE,
// --gain DB, --play and --soundfont FILE (values also as --name=VALUE).
// Requires the program's argument vector.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "previews/previews.h"

namespace previews {

// Takes the preview options out of `argv` into `files` and `request`;
// `rest` gets every other argument in order, argv[0] first, and a closing
// null pointer. Returns false when an option lacks its value, and, having
// told why on standard error, when a value is wrong: a sound file whose
// extension names no sound type, an unknown --audio-type, a --gain that is
// no number of decibels.
[[nodiscard]] bool TakePreviewOptions(int argc, char** argv, std::vector<char*>& rest,
                                      PreviewFiles& files, PreviewRequest& request);

// Prepares `request`, runs `convert`, then makes `files` from the MIDI file.
// `convert` writes the MIDI file at `midi_path` and returns the exit status;
// when that file cannot be read back (standard output, a device, a FIFO),
// it also stores the file's bytes in its argument, which it otherwise leaves
// empty, and the previews are made from those.
// A failure is told on standard error as "t2mf: " and its message, and
// gives exit status 1 (128 + the signal when one stopped a sound); nothing
// is converted when the preparation fails.
int ConvertWithPreviews(const PreviewRequest& request, const std::string& midi_path,
                        const PreviewFiles& files,
                        const std::function<int(std::string& midi)>& convert);

}  // namespace previews
