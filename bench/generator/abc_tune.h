// Writes the generated notes as one ABC tune for abc2midi: one voice per
// track, the same pitches and durations, ties as ABC ties, rests as z.
#pragma once

#include <filesystem>
#include <fstream>
#include <vector>

#include "generator/score_note.h"

namespace bench {

class AbcTune {
 public:
  // Opens the file and writes the tune header: unit length 1/64 (15 ticks
  // of division 240), 4/4, a quarter at 60 per minute, key C.
  explicit AbcTune(const std::filesystem::path& path);

  // "V:n", then the voice's notes, 16 to a line.
  void WriteVoice(int voice_number, const std::vector<ScoreNote>& notes);

  // Throws if any write failed.
  void Finish();

 private:
  std::filesystem::path path_;
  std::ofstream file_;
};

}  // namespace bench
