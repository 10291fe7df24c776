// Writes the files mus reads: a score file (header line, note lines, END,
// each ending CR LF) and the answers to its questions, one per line.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "generator/score_note.h"

namespace bench {

// A 4/4 score with tempo field 120 (division 240).
void WriteScoreFile(const std::filesystem::path& path, const std::vector<ScoreNote>& notes);

// The score names, a blank line, then blanks for the MIDI name, the tempo
// multiplier and the four settings of every track, so defaults are taken.
void WriteAnswers(const std::filesystem::path& path, const std::vector<std::string>& score_names);

}  // namespace bench
