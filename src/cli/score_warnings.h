// Warnings about the scores of one piece, gathered while the conversion
// runs: an observer of its tracks and note lines that finds input that
// converts but is probably not what was meant (fields with non-digits,
// M lines without their closing "MN", ties to another octave, rests that
// hold an M note, voices that drift apart, ...). Requires the piece's
// tracks in the order they are converted.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "cli/diagnostic.h"
#include "driver/track_conversion.h"

namespace mus {

class ScoreWarnings : public TrackObserver {
 public:
  // `explicit_channel[i]` tells whether track i + 1 was given its channel.
  // Without `length_codes`, length codes with no note value are not told
  // (the notation tells them itself).
  ScoreWarnings(std::vector<bool> explicit_channel, bool length_codes)
      : explicit_channel_(std::move(explicit_channel)), length_codes_(length_codes) {}

  void TrackStarted(const TrackStart& track) override;
  void NoteConverted(const ConvertedNote& note) override;
  void TrackEnded(int64_t end_line, float end_time) override;

  // The warnings so far, in the order of the tracks and their lines.
  const std::vector<Diagnostic>& warnings() const { return warnings_; }

 private:
  // What is known of the track being converted.
  struct Track {
    std::string path;
    float track_number = 0;
    float bar_length = 0;
    float division = 0;
  };
  // The last note line, which a tie continues.
  struct Previous {
    NoteKind kind = NoteKind::kNone;
    std::string pitch_text;
    float octave_number = 0;
  };

  void AddFieldWarnings(const ConvertedNote& note);
  void AddLegatoWarnings(const ConvertedNote& note);
  void AddTieWarnings(const ConvertedNote& note);
  void AddKindWarning(const ConvertedNote& note);
  void AddLengthCodeWarning(const ConvertedNote& note);
  void Warn(int64_t line, std::string_view line_text, int column, int end_column, std::string code,
            std::string message);

  std::vector<bool> explicit_channel_;
  bool length_codes_;
  Track track_;
  // The first voice, which the others are compared with: none when it
  // could not be read.
  std::optional<Track> first_track_;
  Previous previous_;
  std::optional<float> first_end_time_;
  std::vector<Diagnostic> warnings_;
};

// Sees every track and note line twice: for notation and for warnings.
class BothObservers : public TrackObserver {
 public:
  // Both must remain live while the observer is in use; either may be null.
  BothObservers(TrackObserver* first, TrackObserver* second) : first_(first), second_(second) {}

  void TrackStarted(const TrackStart& track) override;
  void NoteConverted(const ConvertedNote& note) override;
  void TrackEnded(int64_t end_line, float end_time) override;

 private:
  TrackObserver* first_;
  TrackObserver* second_;
};

}  // namespace mus
