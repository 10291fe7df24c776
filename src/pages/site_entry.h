// The data a site is drawn from, one row per piece: what the index lists
// and what a piece's page links to. Filled by the command-line mode (and by
// any other source of diagnostics); holds no file contents.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace pages {

enum class Severity { kError, kWarning };

// One located message about a score: a failure or a warning. A line or
// column of 0 is not known.
struct SiteMessage {
  Severity severity = Severity::kError;
  std::string file;
  int64_t line = 0;
  int64_t column = 0;
  std::string code;       // a short name of the kind of message; may be empty
  std::string text;       // what is wrong
  std::string line_text;  // the score line as read, raw bytes; may be empty
};

enum class PieceStatus { kConverted, kFailed };

// One piece of the run. Paths of files in the site are relative to its
// folder; empty when there is no such file.
struct PieceRow {
  std::string name;   // the piece's MIDI file name without extension
  std::string title;  // raw bytes, as the score has them
  std::vector<std::string> scores;
  PieceStatus status = PieceStatus::kConverted;
  size_t voices = 0;
  size_t bars = 0;
  size_t notes = 0;
  long double seconds = 0;
  std::string page;  // NAME.html
  std::string roll;  // the piano-roll picture
  std::string midi;
  std::string sound;
  std::string musicxml;
  std::vector<SiteMessage> messages;
};

}  // namespace pages
