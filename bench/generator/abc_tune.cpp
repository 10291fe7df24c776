// Every note carries its accidental ("=" for natural), so an accidental
// never carries over to later notes the way ABC bars would carry it.
#include "generator/abc_tune.h"

#include <stdexcept>
#include <string>

#include "generator/note_timing.h"

namespace bench {

namespace {

constexpr int kTicksPerUnit = 15;  // 1/64 of a whole note at division 240
constexpr size_t kNotesPerLine = 16;
constexpr int kMiddleOctave = 5;  // octave number of ABC's "C" (MIDI 60)

char Accidental(const std::string& pitch) {
  if (pitch.ends_with('#')) return '^';
  if (pitch.ends_with('-')) return '_';
  return '=';
}

// Upper case is the octave from middle C, lower case the one above; commas
// lower and apostrophes raise by an octave more.
std::string LetterAndOctave(char letter, int octave_number) {
  if (octave_number > kMiddleOctave) {
    std::string text(1, static_cast<char>(letter - 'A' + 'a'));
    return text + std::string(octave_number - kMiddleOctave - 1, '\'');
  }
  return std::string(1, letter) + std::string(kMiddleOctave - octave_number, ',');
}

std::string LengthText(const ScoreNote& note) {
  int units = NoteTicks(note, kNoteUnit) / kTicksPerUnit;
  return units == 1 ? std::string() : std::to_string(units);
}

// One note or rest as ABC text: accidental, letter and octave marks, then
// the length in sixty-fourths, e.g. "=C8", "^f12", "_B,,2", "z4".
std::string AbcNoteText(const ScoreNote& note) {
  if (note.kind == LineKind::kRest) return "z" + LengthText(note);
  return Accidental(note.pitch) + LetterAndOctave(note.pitch.front(), note.octave_digit + 1) +
         LengthText(note);
}

}  // namespace

AbcTune::AbcTune(const std::filesystem::path& path) : path_(path), file_(path) {
  if (!file_) throw std::runtime_error("cannot write " + path.string());
  file_ << "X:1\nT:Benchmark\nM:4/4\nL:1/64\nQ:1/4=60\nK:C\n";
}

void AbcTune::WriteVoice(int voice_number, const std::vector<ScoreNote>& notes) {
  file_ << "V:" << voice_number << '\n';
  for (size_t i = 0; i < notes.size(); ++i) {
    bool tie_follows = i + 1 < notes.size() && notes[i + 1].tied;
    bool line_ends = (i + 1) % kNotesPerLine == 0 || i + 1 == notes.size();
    file_ << AbcNoteText(notes[i]) << (tie_follows ? "-" : "") << (line_ends ? '\n' : ' ');
  }
}

void AbcTune::Finish() {
  if (!file_.flush()) throw std::runtime_error("cannot write " + path_.string());
}

}  // namespace bench
