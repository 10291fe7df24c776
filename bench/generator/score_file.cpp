// Score lines by fixed columns: L + length code + O + octave digit + pitch
// (+ "."), M + 2 marks + length code + O + octave digit + pitch + 2 marks.
#include "generator/score_file.h"

#include <fstream>
#include <stdexcept>

namespace bench {

namespace {

constexpr char kLineEnd[] = "\r\n";
constexpr char kHeaderLine[] = "1       120";

std::string TwoDigits(int value) { return (value < 10 ? "0" : "") + std::to_string(value); }

std::string PitchPart(const ScoreNote& note) {
  return "O" + std::to_string(note.octave_digit) + note.pitch + (note.dotted ? "." : "");
}

std::ofstream OpenForWriting(const std::filesystem::path& path) {
  std::ofstream file(path, std::ios::binary);
  if (!file) throw std::runtime_error("cannot write " + path.string());
  return file;
}

// The text of one note line, e.g. "L08O4C", "MLL04O3D#.MN", "P16".
std::string ScoreLineText(const ScoreNote& note) {
  switch (note.kind) {
    case LineKind::kRest:
      return "P" + TwoDigits(note.length_code);
    case LineKind::kLegato:
      return "MLL" + TwoDigits(note.length_code) + PitchPart(note) + "MN";
    case LineKind::kNote:
      break;
  }
  return "L" + TwoDigits(note.length_code) + PitchPart(note);
}

}  // namespace

void WriteScoreFile(const std::filesystem::path& path, const std::vector<ScoreNote>& notes) {
  std::ofstream file = OpenForWriting(path);
  file << kHeaderLine << kLineEnd;
  for (const ScoreNote& note : notes) file << ScoreLineText(note) << kLineEnd;
  file << "END" << kLineEnd;
  if (!file.flush()) throw std::runtime_error("cannot write " + path.string());
}

void WriteAnswers(const std::filesystem::path& path, const std::vector<std::string>& score_names,
                  const std::vector<std::string>& channel_answers) {
  std::ofstream file = OpenForWriting(path);
  for (const std::string& name : score_names) file << name << '\n';
  // The dialogue stops asking for names by itself after the last it takes.
  if (score_names.size() < kMostScoreNames) file << '\n';
  file << "\n\n";
  for (const std::string& channel : channel_answers) file << channel << "\n\n\n\n";
  if (!file.flush()) throw std::runtime_error("cannot write " + path.string());
}

}  // namespace bench
