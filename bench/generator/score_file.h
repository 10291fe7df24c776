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

// The most score names the dialogue asks for.
inline constexpr size_t kMostScoreNames = 19;

// The score names, a blank line unless there are kMostScoreNames, then blanks for the MIDI name and
// the tempo multiplier, and for every track its channel answer (blank for the default) and blanks
// for the other three settings.
void WriteAnswers(const std::filesystem::path& path, const std::vector<std::string>& score_names,
                  const std::vector<std::string>& channel_answers);

}  // namespace bench
