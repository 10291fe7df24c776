/*
 * Turns the outcome of each piece into a row of the site's index and, for a piece that converted,
 * a page. A piece ends in PieceWritten or in one of the PieceFailed forms; each builds its row on
 * its own and then stores it in the piece's slot of the rows, which a mutex guards. Prepare comes
 * first, as it gives the writer its toolkit, and Finish last, as it moves the stored rows out to
 * write the index.
 */
#include "cli/site_collector.h"

#include <sys/stat.h>

#include <algorithm>
#include <sstream>
#include <stdexcept>

#include "cli/check_piece.h"
#include "notation/musicxml_writer.h"
#include "notation/piece_title.h"
#include "pages/toolkit_location.h"

namespace mus {

namespace {

// An empty path, a failing stat and a directory all give false; a symbolic link to a regular file
// gives true, since stat follows links.
bool IsFile(const std::string& path) {
  struct stat info;
  return !path.empty() && stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

pages::SiteMessage MessageOf(const Diagnostic& diagnostic) {
  pages::SiteMessage message;
  message.severity =
      diagnostic.severity == Severity::kError ? pages::Severity::kError : pages::Severity::kWarning;
  message.file = diagnostic.path;
  message.line = diagnostic.line;
  message.column = diagnostic.column;
  message.code = diagnostic.code;
  message.text = diagnostic.message;
  message.line_text = diagnostic.line_text.value_or("");
  return message;
}

// Column and code are left out of the comparison, so two diagnostics that differ only in these
// count as one problem.
bool SameProblem(const Diagnostic& a, const Diagnostic& b) {
  return a.severity == b.severity && a.path == b.path && a.line == b.line && a.message == b.message;
}

// Whether `notation_warning` tells of a length code without a note value
// that `checked` tells already, with its column and line.
bool SaysNoNoteValue(const pages::SiteMessage& notation_warning,
                     const std::vector<pages::SiteMessage>& checked) {
  // The notation's warning is known only by how its text ends, so this must change together with
  // that wording.
  if (!notation_warning.text.ends_with("has no note value")) return false;
  return std::any_of(checked.begin(), checked.end(), [&](const pages::SiteMessage& message) {
    return message.code == "no-note-value" && message.file == notation_warning.file &&
           message.line == notation_warning.line;
  });
}

pages::SiteMessage Warning(const notation::Warning& warning, const std::string& fallback) {
  pages::SiteMessage message;
  message.severity = pages::Severity::kWarning;
  message.file = warning.score_file.empty() ? fallback : warning.score_file;
  message.line = warning.line_number;
  message.code = "notation";
  message.text = warning.message;
  return message;
}

// The MusicXML of `notation`, its warnings added to `row`; empty when it
// cannot be written, with the reason as a warning.
std::string MusicXmlFor(const notation::Piece& notation, const std::string& unusable,
                        pages::PieceRow& row) {
  const std::string& first_score = row.scores.front();
  std::string reason = unusable;
  std::string text;
  // A reason given by the caller skips the writing and is told as it stands.
  if (reason.empty()) {
    try {
      notation::WriteMusicXml(
          notation, [&text](std::string_view part) { text += part; },
          [&](const notation::Warning& warning) {
            // Warnings are added while the writing runs, so those told before an exception stay in
            // the row, although the text written so far is dropped.
            row.messages.push_back(Warning(warning, first_score));
          });
    } catch (const std::invalid_argument& error) {
      reason = error.what();
    }
  }
  if (reason.empty()) return text;
  row.messages.push_back(Warning({"", 0, "no notation: " + reason}, first_score));
  return {};
}

// Each report line "mus: PATH: what\n" of `failures` as an error.
void AddFailures(const std::string& failures, pages::PieceRow& row) {
  std::istringstream lines(failures);
  std::string line;
  // Empty `failures` add nothing. "mus: a.mid: disk full\n" becomes one error with the text
  // "a.mid: disk full": the path stays in the text and the file field is empty.
  while (std::getline(lines, line)) {
    if (line.starts_with("mus: ")) line.erase(0, 5);
    row.messages.push_back({pages::Severity::kError, "", 0, 0, "", line, ""});
  }
}

}  // namespace

output::Status SiteCollector::Prepare() {
  std::string toolkit;
  output::Status found = pages::FindToolkitForThisProgram(toolkit);
  if (!found.ok()) return found;
  return writer_.Prepare(toolkit);
}

pages::PieceRow SiteCollector::StartRow(size_t index) const {
  const PiecePlan& piece = pieces_[index];
  pages::PieceRow row;
  row.name = piece.site_name;
  // The title as the notation gives it, its subtitle after ": " as the
  // prelude line has it.
  const notation::PieceTitleText title =
      notation::PieceTitle(title_option_, piece.tracks.front().score_path);
  // A title "Suite" with the subtitle "Gigue" becomes "Suite: Gigue".
  row.title = title.subtitle.empty() ? title.title : title.title + ": " + title.subtitle;
  for (const TrackPlan& track : piece.tracks) row.scores.push_back(track.score_path);
  row.voices = piece.tracks.size();
  return row;
}

std::vector<pages::SiteMessage> SiteCollector::CheckedMessages(size_t index,
                                                               const Diagnostic* failure) const {
  std::vector<Diagnostic> problems;
  try {
    // A piece with no failure has just converted: its conversion need not
    // run again to say so.
    problems = failure == nullptr ? CheckConvertedPiece(pieces_[index], tempo_multiplier_)
                                  : CheckPiece(pieces_[index], tempo_multiplier_);
  } catch (const RunTimeError& error) {
    // Interrupted: the run writes no index.
    if (error.is_break()) return {};
    // Any other run-time error is left to the caller.
    throw;
  }
  std::vector<pages::SiteMessage> messages;
  bool failure_seen = false;
  for (const Diagnostic& problem : problems) {
    // PieceFailed has already put this failure in the row, so its first match is dropped here; a
    // second equal problem would be kept.
    if (failure != nullptr && !failure_seen && SameProblem(problem, *failure)) {
      failure_seen = true;
      continue;
    }
    messages.push_back(MessageOf(problem));
  }
  return messages;
}

void SiteCollector::Keep(size_t index, pages::PieceRow row) {
  // Only the store is under the lock; the slow work of building a row and writing its page is done
  // before it.
  std::lock_guard<std::mutex> lock(mutex_);
  rows_[index] = std::move(row);
}

std::string SiteCollector::PieceWritten(size_t index, const PieceMidi& midi,
                                        const notation::Piece* notation,
                                        const std::string& unusable, const std::string& failures) {
  const PiecePlan& piece = pieces_[index];
  pages::PieceRow row = StartRow(index);
  pages::SitePiece site_piece;
  site_piece.midi = midi.bytes();
  std::string musicxml;
  if (notation != nullptr) {
    musicxml = MusicXmlFor(*notation, unusable, row);
    site_piece.quarter_ticks = notation->divisions;
  }
  site_piece.musicxml = musicxml;
  std::vector<pages::SiteMessage> checked = CheckedMessages(index, nullptr);
  // This must come before the insert below: while the row holds only the notation's messages, a
  // checked message cannot match itself and be erased. The checked one is kept because it also has
  // the column and the text of the line.
  std::erase_if(row.messages, [&checked](const pages::SiteMessage& message) {
    return SaysNoNoteValue(message, checked);
  });
  // The row then tells the checks first, the notation's warnings next and the failures last.
  row.messages.insert(row.messages.begin(), checked.begin(), checked.end());
  if (IsFile(piece.wav_path)) site_piece.sound_path = piece.wav_path;
  // Added before the page is written, since the writer is given the row as it is at that moment.
  AddFailures(failures, row);
  output::Status written = writer_.WritePiece(site_piece, row);
  std::string report;
  if (!written.ok()) {
    report = "mus: " + written.message() + "\n";
    row.page.clear();  // a page cut short is no page to link
    // The write error goes both into the row and back to the caller as the report, which stays
    // empty when the page was written.
    AddFailures(report, row);
  }
  // Reported failures mark the piece as failed even when its page was written, and the row then
  // keeps its page.
  if (!failures.empty() || !written.ok()) row.status = pages::PieceStatus::kFailed;
  Keep(index, std::move(row));
  return report;
}

void SiteCollector::PieceFailed(size_t index, const RunTimeError& error, std::string_view path) {
  pages::PieceRow row = StartRow(index);
  row.status = pages::PieceStatus::kFailed;
  const Diagnostic failure = DiagnoseFailure(error, path);
  row.messages.push_back(MessageOf(failure));
  // The failure is passed on so that the checks do not tell it again; what else they find follows
  // it in the row.
  std::vector<pages::SiteMessage> checked = CheckedMessages(index, &failure);
  row.messages.insert(row.messages.end(), checked.begin(), checked.end());
  Keep(index, std::move(row));
}

// For a failure that is only a path and a text: no checks are run, and the row has this one
// message, with line and column 0.
void SiteCollector::PieceFailed(size_t index, std::string_view path, std::string_view what) {
  pages::PieceRow row = StartRow(index);
  row.status = pages::PieceStatus::kFailed;
  row.messages.push_back(
      {pages::Severity::kError, std::string(path), 0, 0, "", std::string(what), ""});
  Keep(index, std::move(row));
}

output::Status SiteCollector::Finish() {
  std::vector<pages::PieceRow> rows;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    for (std::optional<pages::PieceRow>& row : rows_) {
      // Rows come out in the order of the pieces, whatever order they finished in; a piece with no
      // stored row is left out of the index.
      if (row) rows.push_back(std::move(*row));
    }
  }
  return writer_.WriteIndex(rows);
}

}  // namespace mus
