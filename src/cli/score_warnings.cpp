/*
 * Finds doubtful places in a piece's score lines and turns them into warnings, without changing
 * what is played. A TrackWarnings gathers those of one track as its start, note lines and end are
 * reported; a quick test lets plain note lines skip the detailed checks. ScoreWarnings joins the
 * tracks, and only there are later voices compared with the first, whose facts it keeps. So the
 * first voice has to be joined before the others, and the tracks in order if their warnings are to
 * come in order.
 */
#include "cli/score_warnings.h"

#include <array>

#include "cli/header_warnings.h"
#include "notation/note_value.h"
#include "runtime/number_text.h"
#include "runtime/text_ops.h"
#include "t2mf/quoted_field.h"

namespace mus {

namespace {

constexpr std::string_view kLegatoClose = "MN";
constexpr int kDrumChannel = 10;

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Empty text counts as not digits, so a field that lies past the end of the line is warned of too.
bool AllDigits(std::string_view text) {
  if (text.empty()) return false;
  for (char c : text) {
    if (!IsDigit(c)) return false;
  }
  return true;
}

// Whether each length code has a note value, plain and dotted.
const TrackWarnings::NoteValues& NoteValuesOfCodes() {
  // Made on the first call and shared by every track after it; the language makes this
  // initialization happen once even with several threads. Row 0 stays false, as codes start at 1.
  static const TrackWarnings::NoteValues kValued = [] {
    TrackWarnings::NoteValues valued{};
    for (int c = 1; c <= TrackWarnings::kLargestCode; ++c) {
      for (bool d : {false, true}) {
        valued[static_cast<size_t>(c)][d ? 1 : 0] =
            notation::NoteValueOfLengthCode(c, d).has_value();
      }
    }
    return valued;
  }();
  return kValued;
}

// The columns of a field, from 1, or none when the line ends before it.
struct Field {
  // 0 means the line's kind has no such field: a rest leaves its octave field this way, and
  // AddFieldWarnings then skips it.
  int column = 0;
  int end_column = 0;
  std::string_view text;
};

Field FieldAt(std::string_view line, int column, int width) {
  Field field{column, column + width - 1, MiddlePart(line, column, width)};
  // The end follows the text really found: one character at column 2 ends at 2 + 1 - 1 = 2, and no
  // text ends at 1, before the start. ColumnsText gives both as "column 2".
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

// Whether `line` (without its "$"), a line of `kind`, has digits in every
// column where its kind reads digits, and an M line its closing "MN": so
// that no field of it warns. The columns are those AddFieldWarnings and
// AddLegatoWarnings read.
bool PlainFields(NoteKind kind, std::string_view line) {
  // Indexes here count from 0 while FieldAt counts columns from 1: columns 2, 3 and 5 of an L line
  // are line[1], line[2] and line[4]. Each size test stands first so that no index runs past the
  // end.
  const size_t size = line.size();
  switch (kind) {
    case NoteKind::kNote:
      return size >= 5 && IsDigit(line[1]) && IsDigit(line[2]) && IsDigit(line[4]);
    // The size test only guards the indexes. As line[6] must be a digit and the last two
    // characters "MN", no line shorter than 9 characters passes.
    case NoteKind::kLegato:
      return size >= 7 && IsDigit(line[3]) && IsDigit(line[4]) && IsDigit(line[6]) &&
             line.substr(size - 2) == kLegatoClose;
    case NoteKind::kRest:
      return size >= 2 && IsDigit(line[size - 2]) && IsDigit(line[size - 1]);
    default:
      return false;
  }
}

bool IsPreludeLike(std::string_view line) {
  // The test for an empty line has to come first, as front() needs a character. AddKindWarning
  // relies on it as well: past this test its line is not empty.
  return line.empty() || line.front() == '-' || line.front() == '+' || line.front() == '#' ||
         line.front() == 'b';
}

}  // namespace

TrackWarnings::TrackWarnings(const std::vector<bool>& explicit_channel, bool length_codes,
                             float previous_octave)
    : explicit_channel_(explicit_channel),
      length_codes_(length_codes),
      note_values_(NoteValuesOfCodes()),
      previous_octave_(previous_octave) {}

// Looked up in a table made once: every note line asks.
bool TrackWarnings::HasNoteValue(const NoteFields& fields) const {
  // The range is tested before the casts, since converting a float that does not fit an int is
  // undefined. A code with a fraction fails the comparison: 4.5 becomes 4, which differs. Any dot
  // factor other than 1 looks in the dotted column.
  const float code = fields.length_code;
  return code > 0 && code <= kLargestCode && code == static_cast<float>(static_cast<int>(code)) &&
         note_values_[static_cast<size_t>(code)][fields.dot_factor != 1 ? 1 : 0];
}

void TrackWarnings::TrackStarted(const TrackStart& track) {
  started_ = true;
  track_ = {track.job.score_path, track.job.track_number, track.header.bar_length,
            track.header.division};
  header_line_ = track.header.line;
  if (header_line_) AddHeaderWarnings(track_.path, *header_line_, track.header, warnings_);
  // Marks where the header line's own warnings end, so that AppendTo can put the comparison with
  // the first voice right after them and before the drum-channel warning.
  header_warnings_ = warnings_.size();
  // Track numbers count from 1 and the vector from 0, so track 10 asks entry 9. A track beyond the
  // vector's end counts as having no explicit channel.
  const auto index = static_cast<size_t>(track.job.track_number) - 1;
  const bool explicit_channel = index < explicit_channel_.size() && explicit_channel_[index];
  if (!explicit_channel && track.settings.channel_text == std::to_string(kDrumChannel)) {
    Warn(0, "", 0, 0, "drum-channel",
         "track 10 plays on channel 10, the General MIDI drum channel; give it another "
         "channel with -c");
  }
}

void TrackWarnings::NoteConverted(const ConvertedNote& note) {
  // The octave is stored only after the checks, because AddTieWarnings compares this note with the
  // one before it. Storing it first would make every tie look as if it stayed in its octave.
  if (!NothingToWarn(note)) AddNoteWarnings(note);
  previous_octave_ = note.octave_number;
  has_notes_ = true;
}

void TrackWarnings::AddNoteWarnings(const ConvertedNote& note) {
  AddFieldWarnings(note);
  AddLegatoWarnings(note);
  AddTieWarnings(note);
  AddKindWarning(note);
  if (length_codes_) AddLengthCodeWarning(note);
}

// Has to agree with the checks AddNoteWarnings makes: a wrong true loses a warning, a wrong false
// only costs time. A check added there needs its condition here too.
bool TrackWarnings::NothingToWarn(const ConvertedNote& note) const {
  const NoteKind kind = note.fields.line_kind;
  const std::string_view line = WithoutDollar(note.line_text);
  if (!PlainFields(kind, line)) return false;
  // A tied rest is told of whatever its octave; a tied note only when the octave changes.
  if (note.tie && (kind == NoteKind::kRest || note.octave_number != previous_octave_)) {
    return false;
  }
  return !length_codes_ || HasNoteValue(note.fields);
}

void TrackWarnings::TrackEnded(int64_t end_line, float end_time) { end_ = End{end_line, end_time}; }

std::optional<float> TrackWarnings::LastOctave() const {
  // None says the track had no note line, so previous_octave_ is still the value it was given at
  // the start.
  if (!has_notes_) return std::nullopt;
  return previous_octave_;
}

// Only track 1 has these facts. Its end time stays unset until TrackEnded, and AddEndsApart then
// says nothing.
std::optional<TrackWarnings::VoiceFacts> TrackWarnings::FirstVoiceFacts() const {
  if (!started_ || track_.track_number != 1) return std::nullopt;
  VoiceFacts facts{track_.bar_length, track_.division, std::nullopt};
  if (end_) facts.end_time = end_->time;
  return facts;
}

// The warnings that compare the track with the first voice come where the
// track in order tells them: after its header line's, and at its end.
void TrackWarnings::AppendTo(const std::optional<VoiceFacts>& first,
                             std::vector<Diagnostic>& warnings) const {
  // With three warnings, one from the header, the order is: that one, the header comparison, the
  // other two, the end comparison. The track's own list is left as it is, so this can be called
  // again.
  const auto header_end = warnings_.begin() + static_cast<ptrdiff_t>(header_warnings_);
  warnings.insert(warnings.end(), warnings_.begin(), header_end);
  const bool compared = started_ && track_.track_number > 1 && first;
  if (compared) AddHeaderDiffers(*first, warnings);
  warnings.insert(warnings.end(), header_end, warnings_.end());
  if (compared) AddEndsApart(*first, warnings);
}

void TrackWarnings::AddHeaderDiffers(const VoiceFacts& first,
                                     std::vector<Diagnostic>& warnings) const {
  // The values are compared exactly, and a track without a header line has no text to point at, so
  // it is passed over.
  if (!header_line_ ||
      (track_.bar_length == first.bar_length && track_.division == first.division)) {
    return;
  }
  warnings.push_back(Made(
      1, *header_line_, 1, static_cast<int>(header_line_->size()), "voice-header-differs",
      "this voice's header gives bar length " + NumberText(track_.bar_length) + " and division " +
          NumberText(track_.division) + ", the first voice's " + NumberText(first.bar_length) +
          " and " + NumberText(first.division) + ": the voices drift apart"));
}

void TrackWarnings::AddEndsApart(const VoiceFacts& first, std::vector<Diagnostic>& warnings) const {
  if (!end_ || !first.end_time || end_->time == *first.end_time) return;
  warnings.push_back(Made(end_->line, "", 0, 0, "voices-end-apart",
                          "this voice ends at tick " + NumberText(end_->time) +
                              ", the first voice at tick " + NumberText(*first.end_time) +
                              ": the voices of one piece should end together"));
}

void ScoreWarnings::TrackStarted(const TrackStart& track) {
  float previous_octave = 0;
  // A track is joined only when the next one starts, and before current_ is replaced; the new
  // track takes its starting octave from it. The last track therefore stays in current_, where
  // warnings() picks it up.
  if (current_) {
    Join(*current_);
    previous_octave = current_->OctaveAfter();
  }
  current_ = WatchTrack(previous_octave);
  current_->TrackStarted(track);
}

void ScoreWarnings::NoteConverted(const ConvertedNote& note) {
  if (current_) current_->NoteConverted(note);
}

void ScoreWarnings::TrackEnded(int64_t end_line, float end_time) {
  if (current_) current_->TrackEnded(end_line, end_time);
}

void ScoreWarnings::Join(const TrackWarnings& track) {
  // The facts are set before AppendTo uses them. Track 1 is not compared with itself, as AppendTo
  // compares only numbers above 1.
  if (std::optional<TrackWarnings::VoiceFacts> first = track.FirstVoiceFacts()) {
    first_voice_ = first;
  }
  track.AppendTo(first_voice_, joined_);
}

void ScoreWarnings::Clear() {
  first_voice_.reset();
  joined_.clear();
  current_.reset();
}

std::vector<Diagnostic> ScoreWarnings::warnings() const {
  // Works on a copy, so asking in the middle of a piece, or twice, adds the open track's warnings
  // to joined_ neither time.
  std::vector<Diagnostic> all = joined_;
  if (current_) current_->AppendTo(first_voice_, all);
  return all;
}

void TrackWarnings::AddFieldWarnings(const ConvertedNote& note) {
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
      // A rest's length is its last two columns: 5 and 6 of a line of six characters. A line of
      // one character would give column 0, which the maximum raises to 1.
      length = FieldAt(line, std::max(1, static_cast<int>(line.size()) - 1), 2);
      break;
    default:
      return;
  }
  // The size test catches a field cut short by the line's end: a lone "4" is all digits but not
  // two of them.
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

void TrackWarnings::AddLegatoWarnings(const ConvertedNote& note) {
  if (note.fields.line_kind != NoteKind::kLegato) return;
  const std::string_view line = WithoutDollar(note.line_text);
  const std::string_view closing = RightPart(line, 2);
  if (closing == kLegatoClose) return;
  const int size = static_cast<int>(line.size());
  // Columns are counted without the trailing "$": for nine characters and a "$" they are 8 and 9.
  Warn(note.score_line, note.line_text, size - 1, size, "legato-closing",
       "an M line ends in \"MN\"; this one ends in " + t2mf::Quoted(closing) +
           ", which is dropped unread, so it plays " +
           NoteText(note.pitch_text, note.octave_number));
}

void TrackWarnings::AddTieWarnings(const ConvertedNote& note) {
  if (!note.tie) return;
  // At least 1, so that the range of columns stays valid for an empty line.
  const int size = std::max(1, static_cast<int>(note.line_text.size()));
  if (note.fields.line_kind == NoteKind::kRest) {
    Warn(note.score_line, note.line_text, 1, size, "rest-holds-legato",
         "this rest follows an M line of pitch A, so it ties to it: the A sounds on through "
         "the rest");
  } else if (note.octave_number != previous_octave_) {
    // The column of the octave digit, as in AddFieldWarnings: 7 on an M line, 5 on an L line.
    const int column = note.fields.line_kind == NoteKind::kLegato ? 7 : 5;
    const std::string pitch = t2mf::Quoted(note.pitch_text);
    Warn(note.score_line, note.line_text, column, column, "tie-across-octaves",
         "tie to another octave: " + pitch + " in octave " + NumberText(note.octave_number) +
             " continues the held " + std::string(note.pitch_text) + " of octave " +
             NumberText(previous_octave_) + ", so this note does not sound");
  }
}

void TrackWarnings::AddKindWarning(const ConvertedNote& note) {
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

void TrackWarnings::AddLengthCodeWarning(const ConvertedNote& note) {
  // A line of no known kind already has its warning from AddKindWarning, so its length code is not
  // judged as well.
  if (note.fields.line_kind == NoteKind::kOther || HasNoteValue(note.fields)) return;
  Warn(note.score_line, note.line_text, 1, static_cast<int>(note.line_text.size()), "no-note-value",
       "length code " + NumberText(note.fields.length_code) +
           " has no note value in notation (1 to 64, or a tuplet "
           "such as 3, 5, 6, 7)");
}

Diagnostic TrackWarnings::Made(int64_t line, std::string_view line_text, int column, int end_column,
                               std::string code, std::string message) const {
  std::optional<std::string> text;
  // Column 0 marks a warning about the track rather than a place in a line, such as the drum
  // channel or voices ending apart; it carries no line text.
  if (column > 0) text = std::string(line_text);
  return {
      track_.path,        line,           column, end_column, Severity::kWarning, std::move(code),
      std::move(message), std::move(text)};
}

void TrackWarnings::Warn(int64_t line, std::string_view line_text, int column, int end_column,
                         std::string code, std::string message) {
  warnings_.push_back(
      Made(line, line_text, column, end_column, std::move(code), std::move(message)));
}

void BothObservers::TrackStarted(const TrackStart& track) {
  // Either observer may be null and is then skipped; where both are given, the first sees each
  // call before the second.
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
