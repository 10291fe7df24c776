// The command-line options that ask for a picture or a sound of the MIDI
// file: --roll FILE, --wav FILE and --soundfont FILE (also as --name=FILE).
// Requires the program's argument vector.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "t2mf/previews.h"

namespace t2mf {

// Takes the preview options out of `argv` into `files` and `request`;
// `rest` gets every other argument in order, argv[0] first, and a closing
// null pointer. Returns false when an option lacks its value.
[[nodiscard]] bool TakePreviewOptions(int argc, char** argv, std::vector<char*>& rest,
                                      PreviewFiles& files, PreviewRequest& request);

// Prepares `request`, runs `convert` (which returns the exit status and
// writes the MIDI file at `midi_path`), then makes `files` from that file.
// A failure is told on standard error as "t2mf: " and its message, and
// gives exit status 1; nothing is converted when the preparation fails.
int ConvertWithPreviews(const PreviewRequest& request, const std::string& midi_path,
                        const PreviewFiles& files, const std::function<int()>& convert);

}  // namespace t2mf
