// Warnings about the scores of one piece, gathered while the conversion
// runs: an observer of its tracks and note lines that finds input that
// converts but is probably not what was meant (fields with non-digits,
// M lines without their closing "MN", ties to another octave, rests that
// hold an M note, voices that drift apart, ...). Requires the piece's
// tracks in their order, or each track watched on its own and joined in it.
#pragma once

#include <array>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "cli/diagnostic.h"
#include "driver/track_conversion.h"

namespace mus {

// The warnings of one track, watched on its own, and what the checks that
// compare the voices need of it.
class TrackWarnings final : public TrackObserver {
 public:
  // `explicit_channel[i]` tells whether track i + 1 was given its channel;
  // it must outlive the watch. `previous_octave` is the octave of the note
  // line before the track, which a tie into it continues.
  TrackWarnings(const std::vector<bool>& explicit_channel, bool length_codes,
                float previous_octave);

  void TrackStarted(const TrackStart& track) override;
  // A line whose fields are plainly as meant is passed at once; any other
  // has every check of AddNoteWarnings.
  void NoteConverted(const ConvertedNote& note) override;
  void TrackEnded(int64_t end_line, float end_time) override;

  // Every check of one note line, in the order its warnings are told,
  // whatever the line: what NoteConverted does with a line it cannot pass.
  void AddNoteWarnings(const ConvertedNote& note);

  // The octave of the track's last note line, none when it has none.
  std::optional<float> LastOctave() const;
  // The octave of the note line the next track follows.
  float OctaveAfter() const { return previous_octave_; }

  // A 64th, the shortest note value.
  static constexpr int kLargestCode = 64;
  // For each length code up to the largest, plain and dotted: whether it
  // has a note value.
  using NoteValues = std::array<std::array<bool, 2>, kLargestCode + 1>;

  // What the other voices are compared with.
  struct VoiceFacts {
    float bar_length = 0;
    float division = 0;
    std::optional<float> end_time;  // none when the voice did not end
  };
  // The track's, when it is the first voice; none otherwise.
  std::optional<VoiceFacts> FirstVoiceFacts() const;
  // Adds the track's warnings to `warnings`, and those that compare it with
  // the `first` voice when that one is known.
  void AppendTo(const std::optional<VoiceFacts>& first, std::vector<Diagnostic>& warnings) const;

 private:
  // What is known of the track being converted.
  struct Track {
    std::string path;
    float track_number = 0;
    float bar_length = 0;
    float division = 0;
  };
  struct End {
    int64_t line = 0;
    float time = 0;
  };

  // True when no check of the line can warn: its fields are digits where
  // digits belong, and it is neither a tie that warns nor a length code
  // without a note value.
  bool NothingToWarn(const ConvertedNote& note) const;
  // Whether the length code and dot of `fields` make a note value.
  bool HasNoteValue(const NoteFields& fields) const;
  void AddFieldWarnings(const ConvertedNote& note);
  void AddLegatoWarnings(const ConvertedNote& note);
  void AddTieWarnings(const ConvertedNote& note);
  void AddKindWarning(const ConvertedNote& note);
  void AddLengthCodeWarning(const ConvertedNote& note);
  void AddHeaderDiffers(const VoiceFacts& first, std::vector<Diagnostic>& warnings) const;
  void AddEndsApart(const VoiceFacts& first, std::vector<Diagnostic>& warnings) const;
  Diagnostic Made(int64_t line, std::string_view line_text, int column, int end_column,
                  std::string code, std::string message) const;
  void Warn(int64_t line, std::string_view line_text, int column, int end_column, std::string code,
            std::string message);

  const std::vector<bool>& explicit_channel_;
  bool length_codes_;
  const NoteValues& note_values_;
  float previous_octave_;  // of the last note line, which a tie continues
  bool started_ = false;
  bool has_notes_ = false;
  Track track_;
  std::optional<std::string> header_line_;  // none until the track starts
  size_t header_warnings_ = 0;              // the first warnings, those of the header line
  std::optional<End> end_;
  std::vector<Diagnostic> warnings_;
};

class ScoreWarnings : public TrackObserver {
 public:
  // `explicit_channel[i]` tells whether track i + 1 was given its channel.
  // Without `length_codes`, length codes with no note value are not told
  // (the notation tells them itself).
  ScoreWarnings(std::vector<bool> explicit_channel, bool length_codes)
      : explicit_channel_(std::move(explicit_channel)), length_codes_(length_codes) {}

  // The tracks in order: each watched as it comes, after the one before.
  void TrackStarted(const TrackStart& track) override;
  void NoteConverted(const ConvertedNote& note) override;
  void TrackEnded(int64_t end_line, float end_time) override;

  // A watch of one track converted on its own, to be joined in its turn;
  // the score warnings must outlive it.
  std::unique_ptr<TrackWarnings> WatchTrack(float previous_octave) const {
    return std::make_unique<TrackWarnings>(explicit_channel_, length_codes_, previous_octave);
  }
  // Adds the warnings of the piece's next track, compared with the first.
  void Join(const TrackWarnings& track);
  // Forgets every track: the piece is watched again from its start.
  void Clear();

  // The warnings so far, in the order of the tracks and their lines.
  std::vector<Diagnostic> warnings() const;

 private:
  std::vector<bool> explicit_channel_;
  bool length_codes_;
  std::optional<TrackWarnings::VoiceFacts> first_voice_;
  std::vector<Diagnostic> joined_;
  std::unique_ptr<TrackWarnings> current_;  // the track in order, not yet joined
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
