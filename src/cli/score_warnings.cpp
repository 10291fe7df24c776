#include "cli/score_warnings.h"

#include "cli/header_warnings.h"
#include "notation/note_value.h"
#include "runtime/number_text.h"
#include "runtime/text_ops.h"
#include "score/score_line_reader.h"
#include "system/host_score_file.h"
#include "t2mf/quoted_field.h"

namespace mus {

namespace {

constexpr std::string_view kLegatoClose = "MN";
constexpr int kDrumChannel = 10;
// A 64th, the shortest note value.
constexpr float kLargestCode = 64;

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

bool AllDigits(std::string_view text) {
  if (text.empty()) return false;
  for (char c : text) {
    if (!IsDigit(c)) return false;
  }
  return true;
}

// The columns of a field, from 1, or none when the line ends before it.
struct Field {
  int column = 0;
  int end_column = 0;
  std::string_view text;
};

Field FieldAt(std::string_view line, int column, int width) {
  Field field{column, column + width - 1, MiddlePart(line, column, width)};
  field.end_column = column + static_cast<int>(field.text.size()) - 1;
  return field;
}

std::string ColumnsText(const Field& field) {
  if (field.column >= field.end_column) return "column " + std::to_string(field.column);
  return "columns " + std::to_string(field.column) + "-" + std::to_string(field.end_column);
}

std::string NoteText(std::string_view pitch_text, float octave_number) {
  return "note=" + std::string(pitch_text) + NumberText(octave_number);
}

// The line as ParseNoteLine takes it apart: without one trailing "$".
std::string_view WithoutDollar(std::string_view line) {
  if (!line.empty() && line.back() == '$') line.remove_suffix(1);
  return line;
}

bool IsPreludeLike(std::string_view line) {
  return line.empty() || line.front() == '-' || line.front() == '+' || line.front() == '#' ||
         line.front() == 'b';
}

// The header line of `path` read once more, for its columns.
std::optional<std::string> HeaderLine(const std::string& path) {
  try {
    std::unique_ptr<RecordFile> file = OpenHostScoreFile(path);
    ScoreReader reader(*file);
    return reader.ReadScoreLine();
  } catch (const RunTimeError&) {
    return std::nullopt;
  }
}

}  // namespace

void ScoreWarnings::TrackStarted(const TrackStart& track) {
  track_ = {track.job.score_path, track.job.track_number, track.header.bar_length,
            track.header.division};
  if (track.job.track_number == 1) first_track_ = track_;
  if (std::optional<std::string> line = HeaderLine(track.job.score_path)) {
    AddHeaderWarnings(track_.path, *line, track.header, warnings_);
    if (track.job.track_number > 1 && first_track_ &&
        (track_.bar_length != first_track_->bar_length ||
         track_.division != first_track_->division)) {
      Warn(1, *line, 1, static_cast<int>(line->size()), "voice-header-differs",
           "this voice's header gives bar length " + NumberText(track_.bar_length) +
               " and division " + NumberText(track_.division) + ", the first voice's " +
               NumberText(first_track_->bar_length) + " and " + NumberText(first_track_->division) +
               ": the voices drift apart");
    }
  }
  const auto index = static_cast<size_t>(track.job.track_number) - 1;
  const bool explicit_channel = index < explicit_channel_.size() && explicit_channel_[index];
  if (!explicit_channel && track.settings.channel_text == std::to_string(kDrumChannel)) {
    Warn(0, "", 0, 0, "drum-channel",
         "track 10 plays on channel 10, the General MIDI drum channel; give it another "
         "channel with -c");
  }
}

void ScoreWarnings::NoteConverted(const ConvertedNote& note) {
  AddFieldWarnings(note);
  AddLegatoWarnings(note);
  AddTieWarnings(note);
  AddKindWarning(note);
  if (length_codes_) AddLengthCodeWarning(note);
  previous_ = {note.fields.note_kind, std::string(note.pitch_text), note.octave_number};
}

void ScoreWarnings::TrackEnded(int64_t end_line, float end_time) {
  if (track_.track_number == 1) {
    first_end_time_ = end_time;
  } else if (first_end_time_ && end_time != *first_end_time_) {
    Warn(end_line, "", 0, 0, "voices-end-apart",
         "this voice ends at tick " + NumberText(end_time) + ", the first voice at tick " +
             NumberText(*first_end_time_) + ": the voices of one piece should end together");
  }
}

void ScoreWarnings::AddFieldWarnings(const ConvertedNote& note) {
  const std::string_view line = WithoutDollar(note.line_text);
  Field length;
  Field octave;
  switch (note.fields.line_kind) {
    case NoteKind::kNote:
      length = FieldAt(line, 2, 2);
      octave = FieldAt(line, 5, 1);
      break;
    case NoteKind::kLegato:
      length = FieldAt(line, 4, 2);
      octave = FieldAt(line, 7, 1);
      break;
    case NoteKind::kRest:
      length = FieldAt(line, std::max(1, static_cast<int>(line.size()) - 1), 2);
      break;
    default:
      return;
  }
  if (!AllDigits(length.text) || length.text.size() != 2) {
    Warn(note.score_line, note.line_text, length.column, length.end_column, "length-not-digits",
         "length code " + t2mf::Quoted(length.text) + " in " + ColumnsText(length) +
             " is not two digits: read as " + NumberText(note.fields.length_code));
  }
  if (octave.column > 0 && (octave.text.size() != 1 || !IsDigit(octave.text[0]))) {
    Warn(note.score_line, note.line_text, octave.column, octave.column, "octave-not-digit",
         "octave digit " + t2mf::Quoted(octave.text) + " in column " +
             std::to_string(octave.column) + " is not a digit: read as 0, so this plays " +
             NoteText(note.pitch_text, note.octave_number));
  }
}

void ScoreWarnings::AddLegatoWarnings(const ConvertedNote& note) {
  if (note.fields.line_kind != NoteKind::kLegato) return;
  const std::string_view line = WithoutDollar(note.line_text);
  const std::string_view closing = RightPart(line, 2);
  if (closing == kLegatoClose) return;
  const int size = static_cast<int>(line.size());
  Warn(note.score_line, note.line_text, size - 1, size, "legato-closing",
       "an M line ends in \"MN\"; this one ends in " + t2mf::Quoted(closing) +
           ", which is dropped unread, so it plays " +
           NoteText(note.pitch_text, note.octave_number));
}

void ScoreWarnings::AddTieWarnings(const ConvertedNote& note) {
  if (!note.tie) return;
  const int size = std::max(1, static_cast<int>(note.line_text.size()));
  if (note.fields.line_kind == NoteKind::kRest) {
    Warn(note.score_line, note.line_text, 1, size, "rest-holds-legato",
         "this rest follows an M line of pitch A, so it ties to it: the A sounds on through "
         "the rest");
  } else if (note.octave_number != previous_.octave_number) {
    const int column = note.fields.line_kind == NoteKind::kLegato ? 7 : 5;
    const std::string pitch = t2mf::Quoted(note.pitch_text);
    Warn(note.score_line, note.line_text, column, column, "tie-across-octaves",
         "tie to another octave: " + pitch + " in octave " + NumberText(note.octave_number) +
             " continues the held " + std::string(note.pitch_text) + " of octave " +
             NumberText(previous_.octave_number) + ", so this note does not sound");
  }
}

void ScoreWarnings::AddKindWarning(const ConvertedNote& note) {
  if (note.fields.line_kind != NoteKind::kOther) return;
  const std::string_view line = WithoutDollar(note.line_text);
  const std::string played = NoteText(note.pitch_text, note.octave_number);
  std::string message;
  if (IsPreludeLike(line)) {
    message = "a prelude-like line after the first note is read as a note and plays " + played +
              "; prelude lines belong before the first note";
  } else if (line.front() == 'l' || line.front() == 'm' || line.front() == 'p') {
    message = "line kinds are upper case: this line is read as pitch text and plays " + played;
  } else {
    message = t2mf::Quoted(line.substr(0, 1)) +
              " starts no L, M or P line: the whole line is read as pitch text and plays " + played;
  }
  Warn(note.score_line, note.line_text, 1, 1, "not-a-note-line", std::move(message));
}

void ScoreWarnings::AddLengthCodeWarning(const ConvertedNote& note) {
  if (note.fields.line_kind == NoteKind::kOther) return;
  const float code = note.fields.length_code;
  const bool dotted = note.fields.dot_factor != 1;
  if (code > 0 && code <= kLargestCode && code == static_cast<float>(static_cast<int>(code)) &&
      notation::NoteValueOfLengthCode(static_cast<int>(code), dotted)) {
    return;
  }
  Warn(note.score_line, note.line_text, 1, static_cast<int>(note.line_text.size()), "no-note-value",
       "length code " + NumberText(code) +
           " has no note value in notation (1 to 64, or a tuplet "
           "such as 3, 5, 6, 7)");
}

void ScoreWarnings::Warn(int64_t line, std::string_view line_text, int column, int end_column,
                         std::string code, std::string message) {
  std::optional<std::string> text;
  if (column > 0) text = std::string(line_text);
  warnings_.push_back({track_.path, line, column, end_column, Severity::kWarning, std::move(code),
                       std::move(message), std::move(text)});
}

void BothObservers::TrackStarted(const TrackStart& track) {
  if (first_ != nullptr) first_->TrackStarted(track);
  if (second_ != nullptr) second_->TrackStarted(track);
}

void BothObservers::NoteConverted(const ConvertedNote& note) {
  if (first_ != nullptr) first_->NoteConverted(note);
  if (second_ != nullptr) second_->NoteConverted(note);
}

void BothObservers::TrackEnded(int64_t end_line, float end_time) {
  if (first_ != nullptr) first_->TrackEnded(end_line, end_time);
  if (second_ != nullptr) second_->TrackEnded(end_line, end_time);
}

}  // namespace mus
