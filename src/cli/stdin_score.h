// A score read from standard input, named "-" on the command line: its
// bytes are taken once, into memory, so that every pass over the piece
// reads the same bytes, as from a file. Requires Linux's memfd and /proc.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "output/status.h"
#include "system/record_file.h"

namespace mus {

// The score path that stands for standard input.
inline constexpr std::string_view kStandardInputScore = "-";
// The file name standard input stands for, unless --name gives one.
inline constexpr std::string_view kStandardInputName = "stdin";

inline bool IsStandardInput(std::string_view score_path) {
  return score_path == kStandardInputScore;
}

// Reads standard input to its end and keeps its bytes for OpenScore. Call
// at most once in a run, before any conversion thread starts. Fails when
// interrupted (see InterruptSignal()).
output::Status TakeStandardInput();

// Opens a score for reading: standard input's bytes for "-" (REQUIRES:
// TakeStandardInput() succeeded), else the host file, with the failures of
// OpenHostScoreFile.
std::unique_ptr<RecordFile> OpenScore(const std::string& score_path);

}  // namespace mus
