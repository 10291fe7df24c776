// CSV lines "track, time, type, values": csvmidi's channels count from 0
// where the event text's count from 1.
#include "generator/csv_file.h"

#include <stdexcept>
#include <string>

namespace bench {

CsvFile::CsvFile(const std::filesystem::path& path, int voice_count) : path_(path), file_(path) {
  if (!file_) throw std::runtime_error("cannot write " + path.string());
  // The track count includes the header track, so 3 voices give 4 tracks at division 240.
  Line(0, 0, "Header, 1, " + std::to_string(voice_count + 1) + ", 240");
  Line(1, 0, "Start_track");
  // The denominator is given as a power of two, so "4, 2" means 4/4.
  Line(1, 0, "Time_signature, 4, 2, 24, 8");
  Line(1, 0, "Key_signature, 0, \"major\"");
  Line(1, 0, "Tempo, 999999");
  Line(1, 0, "End_track");
}

void CsvFile::WriteVoice(int voice_number, int channel_number, std::string_view score_name,
                         const VoiceTiming& timing) {
  // Track 1 is the header track, so voice 1 becomes track 2.
  int track = voice_number + 1;
  std::string channel = std::to_string(channel_number - 1);
  Line(track, 0, "Start_track");
  Line(track, 0, "MIDI_port, 0");
  Line(track, 0,
       "Title_t, \"VOICE" + std::to_string(voice_number) + ": " + std::string(score_name) + "\"");
  Line(track, 0, "Program_c, " + channel + ", 0");
  // Note-offs are written as note-ons with velocity 0. Each event brings its own channel, so a
  // note-off held over from another voice would keep that voice's channel.
  for (const NoteEvent& event : timing.events) {
    Line(track, event.time,
         "Note_on_c, " + std::to_string(event.channel - 1) + ", " + std::to_string(event.note) +
             ", " + std::to_string(event.velocity));
  }
  Line(track, timing.end_time, "End_track");
}

void CsvFile::Finish() {
  Line(0, 0, "End_of_file");
  // Line checks no write; a failed stream stays failed, so this one flush also reports earlier
  // errors.
  if (!file_.flush()) throw std::runtime_error("cannot write " + path_.string());
}

void CsvFile::Line(int track, int64_t time, std::string_view rest) {
  file_ << track << ", " << time << ", " << rest << '\n';
}

}  // namespace bench
