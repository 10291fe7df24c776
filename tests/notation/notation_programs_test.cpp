// The example's MusicXML opened by real notation programs: MuseScore makes a
// PDF and a MIDI file of it that plays our notes at our times, LilyPond
// engraves it through musicxml2ly. Also a piece with what the example lacks.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "example_piece.h"
#include "midi_note_starts.h"
#include "notation/musicxml_writer.h"
#include "support/program_run.h"
#include "support/scratch_directory.h"

namespace mus::notation_test {
namespace {

using test_support::BuiltProgram;
using test_support::ProgramResult;
using test_support::RunProgram;
using test_support::ScratchDirectory;

using notation::Piece;

constexpr long double kTwoMilliseconds = 0.002L;
constexpr const char* kExamplesDir = MUS_EXAMPLES_DIR;

const std::map<std::string, std::string> kHeadless = {{"QT_QPA_PLATFORM", "offscreen"}};

class NotationProgramsTest : public ::testing::Test {
 protected:
  // Writes `piece` as NAME.musicxml and returns its path; no warnings expected.
  std::string WriteMusicXml(const Piece& piece, const std::string& name) {
    std::string path = directory_.path() + "/" + name + ".musicxml";
    std::ofstream out(path, std::ios::binary);
    notation::WriteMusicXml(piece, out, [](const notation::Warning& warning) {
      ADD_FAILURE() << notation::WarningText(warning);
    });
    return path;
  }

  // Runs MuseScore headless to turn `input` into `output` (the extension
  // decides the format).
  ProgramResult MuseScore(const std::string& input, const std::string& output) {
    return RunProgram({"/usr/bin/mscore3", "-o", output, input}, "", kHeadless);
  }

  std::string Path(const std::string& name) const { return directory_.path() + "/" + name; }

  ScratchDirectory directory_;
};

// What MuseScore says besides its progress lines: its importer's complaints.
std::string Complaints(const std::string& err) {
  std::istringstream lines(err);
  std::string complaints;
  for (std::string line; std::getline(lines, line);) {
    const bool progress = line.starts_with("QStandardPaths: XDG_RUNTIME_DIR not set") ||
                          line.starts_with("convert <") || line.starts_with("\tto <") ||
                          line == "... success!";
    if (!progress) complaints += line + "\n";
  }
  return complaints;
}

bool IsPdf(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::string start(5, '\0');
  in.read(start.data(), 5);
  return in && start == "%PDF-";
}

// Where the notes of `piece` start, from its ticks: a tie continues a note.
std::vector<std::vector<NoteStart>> NoteStartsOfModel(const Piece& piece) {
  const long double seconds_per_tick =
      static_cast<long double>(piece.microseconds_per_midi_quarter) / 1e6L / piece.midi_division;
  static const std::map<char, int> kPitchClasses = {{'C', 0}, {'D', 2}, {'E', 4}, {'F', 5},
                                                    {'G', 7}, {'A', 9}, {'B', 11}};
  std::vector<std::vector<NoteStart>> parts;
  for (const notation::Part& part : piece.parts) {
    std::vector<NoteStart> starts;
    int64_t time = 0;
    bool tied = false;
    for (const notation::ScoreItem& item : part.items) {
      if (item.kind == notation::ItemKind::kNote && !tied) {
        int note = 12 * item.octave_number + kPitchClasses.at(item.letter);
        for (char accidental : item.accidentals)
          note += accidental == '#' || accidental == '+' ? 1 : -1;
        starts.push_back(NoteStart{note, time * seconds_per_tick});
      }
      tied = item.kind == notation::ItemKind::kNote && item.ties_to_next;
      time += item.ticks;
    }
    parts.push_back(starts);
  }
  return parts;
}

TEST_F(NotationProgramsTest, ExampleIsWellFormed) {
  ProgramResult lint =
      RunProgram({"/usr/bin/xmllint", "--noout", WriteMusicXml(ExamplePiece(), "example")}, "");
  EXPECT_EQ(lint.status, 0) << lint.err;
}

TEST_F(NotationProgramsTest, MuseScorePrintsTheExampleAndPlaysOurNotes) {
  const std::string musicxml = WriteMusicXml(ExamplePiece(), "example");
  ProgramResult pdf = MuseScore(musicxml, Path("example.pdf"));
  ASSERT_EQ(pdf.status, 0) << pdf.err;
  EXPECT_EQ(Complaints(pdf.err), "");
  EXPECT_TRUE(IsPdf(Path("example.pdf")));
  ProgramResult midi = MuseScore(musicxml, Path("example.mid"));
  ASSERT_EQ(midi.status, 0) << midi.err;
  EXPECT_EQ(Complaints(midi.err), "");

  // Our own MIDI file of the same scores, from mus with every default answer.
  ScratchDirectory drive;
  std::filesystem::copy(kExamplesDir, drive.path(), std::filesystem::copy_options::recursive);
  ProgramResult run =
      RunProgram({BuiltProgram("mus")}, "TUNE\nBASS\n\nMORNING\n\n" + std::string(8, '\n'),
                 {{"MUS_DRIVE_C", drive.path()}, {"COMSPEC", ""}, {"PATH", "/usr/bin:/bin"}});
  ASSERT_EQ(run.status, 0) << run.out;
  const auto ours = NoteStartsOf(drive.path() + "/MELDAK/MORNING.MID");
  EXPECT_EQ(NoteStartDifference(ours, NoteStartsOfModel(ExamplePiece()), kTwoMilliseconds), "");
  EXPECT_EQ(NoteStartDifference(ours, NoteStartsOf(Path("example.mid")), kTwoMilliseconds), "");
}

TEST_F(NotationProgramsTest, LilyPondEngravesTheExample) {
  const std::string musicxml = WriteMusicXml(ExamplePiece(), "example");
  ProgramResult ly = RunProgram({"/usr/bin/musicxml2ly", "-o", Path("example.ly"), musicxml}, "");
  ASSERT_EQ(ly.status, 0) << ly.err;
  ProgramResult pdf =
      RunProgram({"/usr/bin/lilypond", "-o", Path("example"), Path("example.ly")}, "");
  ASSERT_EQ(pdf.status, 0) << pdf.err;
  EXPECT_TRUE(IsPdf(Path("example.pdf")));
}

TEST_F(NotationProgramsTest, MuseScoreAndLilyPondTakeWhatTheExampleLacks) {
  const std::string musicxml = WriteMusicXml(FeaturePiece(), "features");
  ProgramResult lint = RunProgram({"/usr/bin/xmllint", "--noout", musicxml}, "");
  EXPECT_EQ(lint.status, 0) << lint.err;
  ProgramResult midi = MuseScore(musicxml, Path("features.mid"));
  ASSERT_EQ(midi.status, 0) << midi.err;
  EXPECT_EQ(Complaints(midi.err), "");
  EXPECT_EQ(NoteStartDifference(NoteStartsOfModel(FeaturePiece()),
                                NoteStartsOf(Path("features.mid")), kTwoMilliseconds),
            "");
  ProgramResult ly = RunProgram({"/usr/bin/musicxml2ly", "-o", Path("features.ly"), musicxml}, "");
  ASSERT_EQ(ly.status, 0) << ly.err;
  ProgramResult pdf =
      RunProgram({"/usr/bin/lilypond", "-o", Path("features"), Path("features.ly")}, "");
  EXPECT_EQ(pdf.status, 0) << pdf.err;
}

TEST_F(NotationProgramsTest, MuseScorePlaysGeneratedPiecesAtTheirTicks) {
  for (unsigned seed : {1u, 2u, 3u, 4u}) {
    SCOPED_TRACE(seed);
    const Piece piece = GeneratedPiece(seed, 60);
    const std::string name = "generated" + std::to_string(seed);
    ProgramResult midi = MuseScore(WriteMusicXml(piece, name), Path(name + ".mid"));
    ASSERT_EQ(midi.status, 0) << midi.err;
    EXPECT_EQ(NoteStartDifference(NoteStartsOfModel(piece), NoteStartsOf(Path(name + ".mid")),
                                  kTwoMilliseconds),
              "");
  }
}

}  // namespace
}  // namespace mus::notation_test
