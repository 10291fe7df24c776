// Writes the CSV that csvmidi turns into the same MIDI file t2mf makes from
// mus's event text: the header track, then one track per voice.
#pragma once

#include <filesystem>
#include <fstream>
#include <string_view>

#include "generator/note_timing.h"

namespace bench {

class CsvFile {
 public:
  // Opens the file and writes the file header and the header track (time
  // signature 4/4, key signature C major, tempo 999999) for `voice_count`.
  CsvFile(const std::filesystem::path& path, int voice_count);

  // Voice n (from 1) as track n + 1: port, name "VOICEn: NAME", program 0
  // on its channel (from 1), the note events, the end of track at the end time.
  void WriteVoice(int voice_number, int channel_number, std::string_view score_name,
                  const VoiceTiming& timing);

  // Writes the end-of-file line; throws if any write failed.
  void Finish();

 private:
  void Line(int track, int64_t time, std::string_view rest);

  std::filesystem::path path_;
  std::ofstream file_;
};

}  // namespace bench
