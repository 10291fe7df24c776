// The MusicXML that mus writes, opened by real notation programs: MuseScore
// makes a PDF and a MIDI file of it that plays our notes at our times and
// velocities, LilyPond engraves it through musicxml2ly without a warning,
// verovio draws every page, every staff and the accidentals the pitches
// need, and the tests' own reader finds every measure full. The example,
// scores with what the example lacks, and seeded generated scores.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <sstream>

#include "example_piece.h"
#include "midi_note_starts.h"
#include "musicxml_reading.h"
#include "notation/musicxml_writer.h"
#include "support/program_run.h"
#include "support/scratch_directory.h"
#include "support/warning_lines.h"

namespace mus::notation_test {
namespace {

using test_support::BuiltProgram;
using test_support::ProgramResult;
using test_support::RunProgram;
using test_support::ScratchDirectory;
using test_support::WithoutWarningLines;

constexpr long double kTwoMilliseconds = 0.002L;
const std::string kExamples = std::string(MUS_EXAMPLES_DIR) + "/MELDAK";

const std::map<std::string, std::string> kHeadless = {{"QT_QPA_PLATFORM", "offscreen"}};
const std::string kVerovioRender = std::string(MUS_NOTATION_TEST_DIR) + "/verovio_render.js";
const std::map<std::string, std::string> kNodeModules = {
    {"MUS_NODE_MODULES", std::string(MUS_SOURCE_DIR) + "/node_modules"}};

class NotationProgramsTest : public ::testing::Test {
 protected:
  std::string Path(const std::string& name) const { return directory_.path() + "/" + name; }

  // Runs mus on `args` (scores and options), writing NAME.mid and
  // NAME.musicxml; `warnings` are what it is to say on standard error.
  void Mus(std::vector<std::string> args, const std::string& name,
           const std::string& warnings = "") {
    args.insert(args.begin(), BuiltProgram("mus"));
    args.insert(args.end(), {"-o", Path(name + ".mid"), "--musicxml", Path(name + ".musicxml")});
    ProgramResult run = RunProgram(args, "");
    ASSERT_EQ(run.status, 0) << run.err;
    // The pieces differ from voice to voice on purpose: the score warnings
    // say so; the notation must warn of nothing more than it is told to.
    EXPECT_EQ(WithoutWarningLines(run.err), warnings);
  }

  // Every measure full; verovio loads the file without a word, draws every
  // staff of every measure, and an accidental exactly where the pitches
  // need one (and the reminders the file asks for).
  void ExpectVerovioDraws(const std::string& name) {
    const std::vector<ReadPart> parts = ReadMusicXml(ReadFile(Path(name + ".musicxml")));
    ASSERT_FALSE(parts.empty());
    EXPECT_EQ(MeasureLengthFault(parts), "");
    const AccidentalCount accidentals = CountAccidentals(parts);
    EXPECT_EQ(accidentals.misplaced, 0);
    ProgramResult run = RunProgram(
        {"/usr/bin/node", kVerovioRender, Path(name + ".musicxml"), Path(name + ".verovio")}, "",
        kNodeModules);
    ASSERT_EQ(run.status, 0) << run.err;
    std::istringstream lines(run.out);
    int staves = 0;
    int drawn = 0;
    for (std::string line; std::getline(lines, line);) {
      EXPECT_FALSE(line.starts_with("log ")) << line;
      int page_staves = 0;
      int page_accidentals = 0;
      if (std::sscanf(line.c_str(), "page %*d staves %d accidentals %d", &page_staves,
                      &page_accidentals) == 2) {
        staves += page_staves;
        drawn += page_accidentals;
      }
    }
    EXPECT_NE(run.out.find("loaded 1\n"), std::string::npos) << run.out;
    EXPECT_EQ(staves, static_cast<int>(parts.size() * parts[0].measures.size()));
    EXPECT_EQ(drawn, accidentals.needed + accidentals.cautionary);
  }

  // Well-formed, drawn by verovio, played by MuseScore, engraved by LilyPond.
  void ExpectReadersAgree(const std::string& name) {
    ExpectWellFormed(name);
    ExpectVerovioDraws(name);
    ExpectMuseScorePlaysOurNotes(name);
    ExpectLilyPondEngraves(name);
  }

  // Runs MuseScore headless to turn `input` into `output` (the extension
  // decides the format), and expects no complaint when `quietly`.
  void MuseScore(const std::string& input, const std::string& output, bool quietly = true) {
    ProgramResult run = RunProgram({"/usr/bin/mscore3", "-o", output, input}, "", kHeadless);
    ASSERT_EQ(run.status, 0) << run.err;
    if (quietly) {
      EXPECT_EQ(Complaints(run.err), "");
    }
  }

  // MuseScore's MIDI file of NAME.musicxml starts our notes of NAME.mid.
  void ExpectMuseScorePlaysOurNotes(const std::string& name, bool quietly = true) {
    MuseScore(Path(name + ".musicxml"), Path(name + ".musescore.mid"), quietly);
    EXPECT_EQ(NoteStartDifference(NoteStartsOf(Path(name + ".mid")),
                                  NoteStartsOf(Path(name + ".musescore.mid")), kTwoMilliseconds),
              "");
  }

  void ExpectLilyPondEngraves(const std::string& name) {
    ProgramResult ly = RunProgram(
        {"/usr/bin/musicxml2ly", "-o", Path(name + ".ly"), Path(name + ".musicxml")}, "");
    ASSERT_EQ(ly.status, 0) << ly.err;
    EXPECT_EQ(LilyPondWarnings(ly.err), "");
    ProgramResult pdf = RunProgram({"/usr/bin/lilypond", "-o", Path(name), Path(name + ".ly")}, "");
    ASSERT_EQ(pdf.status, 0) << pdf.err;
    EXPECT_EQ(LilyPondWarnings(pdf.err), "");
    EXPECT_TRUE(IsPdf(Path(name + ".pdf")));
  }

  void ExpectWellFormed(const std::string& name) {
    ProgramResult lint = RunProgram({"/usr/bin/xmllint", "--noout", Path(name + ".musicxml")}, "");
    EXPECT_EQ(lint.status, 0) << lint.err;
  }

  std::string WriteScore(const std::string& name, const std::string& text) {
    std::ofstream(Path(name), std::ios::binary) << text;
    return Path(name);
  }

  static std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }

  // What MuseScore says besides its progress lines: its importer's complaints.
  static std::string Complaints(const std::string& err) {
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

  static std::string LilyPondWarnings(const std::string& err) {
    std::istringstream lines(err);
    std::string warnings;
    for (std::string line; std::getline(lines, line);) {
      if (line.find("warning") != std::string::npos || line.find("error") != std::string::npos) {
        warnings += line + "\n";
      }
    }
    return warnings;
  }

  static bool IsPdf(const std::string& path) { return ReadFile(path).starts_with("%PDF-"); }

  ScratchDirectory directory_;
};

TEST_F(NotationProgramsTest, TheExampleFillsInTheModelAsTheScoresSayIt) {
  Mus({kExamples + "/TUNE.MUS", kExamples + "/BASS.MUS"}, "example");
  ExpectWellFormed("example");
  // The model written out by hand from the two scores, line by line; the
  // conversion names the scores by their paths.
  notation::Piece expected = ExamplePiece();
  expected.first_score = kExamples + "/" + expected.first_score;
  for (notation::Part& part : expected.parts) part.score_file = kExamples + "/" + part.score_file;
  std::string text;
  notation::WriteMusicXml(expected, [&text](std::string_view piece) { text += piece; }, {});
  EXPECT_TRUE(ReadFile(Path("example.musicxml")) == text);
}

TEST_F(NotationProgramsTest, MuseScorePrintsTheExampleAndPlaysOurNotes) {
  Mus({kExamples + "/TUNE.MUS", kExamples + "/BASS.MUS"}, "example");
  MuseScore(Path("example.musicxml"), Path("example.pdf"));
  EXPECT_TRUE(IsPdf(Path("example.pdf")));
  ExpectMuseScorePlaysOurNotes("example");
}

TEST_F(NotationProgramsTest, LilyPondEngravesTheExample) {
  Mus({kExamples + "/TUNE.MUS", kExamples + "/BASS.MUS"}, "example");
  ExpectLilyPondEngraves("example");
}

// The example reads as written: in G major, so its F sharps need nothing
// and the bass's B flat its flat; titled from the first prelude line.
TEST_F(NotationProgramsTest, VerovioDrawsTheExampleInItsKey) {
  Mus({kExamples + "/TUNE.MUS", kExamples + "/BASS.MUS"}, "example");
  ExpectVerovioDraws("example");
  const std::string xml = ReadFile(Path("example.musicxml"));
  EXPECT_NE(xml.find("<fifths>1</fifths>"), std::string::npos);
  EXPECT_NE(xml.find("<work-title>MORNING</work-title>"), std::string::npos);
  EXPECT_EQ(CountAccidentals(ReadMusicXml(xml)).needed, 1);
  // In the key given, B flat major: now the F sharps need theirs, and the
  // B naturals too.
  Mus({"--key", "Bb", kExamples + "/TUNE.MUS", kExamples + "/BASS.MUS"}, "in_b_flat");
  ExpectVerovioDraws("in_b_flat");
  const std::string in_b_flat = ReadFile(Path("in_b_flat.musicxml"));
  EXPECT_NE(in_b_flat.find("<fifths>-2</fifths>"), std::string::npos);
  EXPECT_GT(CountAccidentals(ReadMusicXml(in_b_flat)).needed, 3);
}

// Feature scores at note unit 5040, where every length code lasts a whole
// number of ticks, so that the MIDI file and the notation agree exactly.
std::string Score(const std::string& header, const std::vector<std::string>& lines) {
  std::string score = header + "\r\n-  feature\r\n\r\n";
  for (const std::string& line : lines) score += line + "\r\n";
  return score + "END\r\n";
}

std::vector<std::string> Repeated(int times, const std::string& line) {
  return std::vector<std::string>(static_cast<size_t>(times), line);
}

std::vector<std::string> Joined(std::initializer_list<std::vector<std::string>> runs) {
  std::vector<std::string> lines;
  for (const std::vector<std::string>& run : runs)
    lines.insert(lines.end(), run.begin(), run.end());
  return lines;
}

TEST_F(NotationProgramsTest, FeatureScoresReadAndPlayAsTheMidiFile) {
  struct Case {
    const char* name;
    std::string score;
    std::string warning;  // after "mus: SCORE:", "" for none
  };
  const Case cases[] = {
      // A bar of each: the plain values, then each tuplet code's whole groups.
      {"codes",
       Score("1      5040", Joined({{"L01O4C", "L02O4D", "L04O4E.", "L08O4F"},
                                    Repeated(3, "L03O4F"),
                                    {"L04O4G", "L04O4A", "L08O4B", "L08O5C", "L16O5D", "L16O5E",
                                     "L32O5F", "L32O5G", "L64O5A", "L64O5B", "L32O5C"},
                                    Repeated(5, "L05O4A"),
                                    Repeated(6, "L06O4G#"),
                                    Repeated(7, "L07O4F#"),
                                    Repeated(9, "L09O4E"),
                                    Repeated(10, "L10O4Eb"),
                                    Repeated(12, "L12O4D"),
                                    Repeated(14, "L14O4C#"),
                                    Repeated(20, "L20O4C"),
                                    Repeated(24, "L24O4B-"),
                                    Repeated(28, "L28O4A"),
                                    Repeated(48, "L48O4G")})),
       ""},
      // Triplet eighths from the second eighth, quintuplet eighths likewise.
      {"tuplets off the beat",
       Score("1      5040", Joined({{"L08O4C"},
                                    Repeated(3, "L12O4D"),
                                    {"L08O4E", "L04O4F", "L08O4G", "L08O4A"},
                                    Repeated(5, "L10O4A"),
                                    {"L08O4B", "L04O5C", "L02O5D", "L02O5E"}})),
       ""},
      {"ties across bars and octaves",
       Score("0.75    5040",
             {"L02O4G.", "L04O4A", "MLL02O4BMN", "MLL02O4BMN", "L04O4C", "MLL04O4EMN", "L04O5E",
              "L04O4D", "MLL02O4FMN", "MLL04O4FMN", "L02O4G."}),
       ":10: notation: tie to E5 holds E4; written as E4 tied\n"},
      // A tune that leaps above the staff for a few notes, a bass line that
      // moves into the treble for two bars.
      {"excursions and clef changes",
       Score("1      5040",
             {"L04O5C", "L04O5E", "L08O6A", "L08O7D", "L08O7F", "L08O6E", "L04O3C", "L04O3G",
              "L02O2C", "L04O5C", "L04O5E", "L02O5G", "L01O5A", "L02O3C", "L02O2G"}),
       ""},
      {"rests after M lines",
       Score("1      5040", {"MLL04O4AMN", "P04", "L02O4G", "MLL08O3AMN", "P08", "P04",
                             "MLL04O4A#MN", "P04", "L04O4C", "L01O4E"}),
       ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string name = std::string(c.name).substr(0, 5);
    std::replace(name.begin(), name.end(), ' ', '_');
    const std::string score = WriteScore(name + ".MUS", c.score);
    Mus({score}, name, c.warning.empty() ? "" : "mus: " + score + c.warning);
    ExpectReadersAgree(name);
  }
}

// Nineteen parts, low to high, fit one page: MuseScore prints and plays
// them, verovio draws every staff.
TEST_F(NotationProgramsTest, NineteenPartsFitAPage) {
  // Channel 10 is the drums'; the other 15 are used in turn.
  const char* channels[] = {"1", "2",  "3",  "4",  "5",  "6",  "7", "8",
                            "9", "11", "12", "13", "14", "15", "16"};
  std::vector<std::string> args;
  for (int part = 0; part < 19; ++part) {
    args.push_back("-c");
    args.push_back(channels[part % 15]);
    const std::string octave = std::to_string(2 + part / 4);
    const std::string name = "PART" + std::to_string(part + 1) + ".MUS";
    args.push_back("-p");
    args.push_back(std::to_string(part * 6));
    args.push_back(
        WriteScore(name, Score("1       120", {"L04O" + octave + "C", "L04O" + octave + "E",
                                               "L02O" + octave + "G", "L01O" + octave + "F#"})));
  }
  Mus(args, "nineteen");
  ExpectReadersAgree("nineteen");
  MuseScore(Path("nineteen.musicxml"), Path("nineteen.pdf"));
  // One page: the system of 19 staves is on the first, none left over.
  ProgramResult info = RunProgram({"/usr/bin/pdfinfo", Path("nineteen.pdf")}, "");
  ASSERT_EQ(info.status, 0) << info.err;
  EXPECT_NE(info.out.find("\nPages:           1\n"), std::string::npos) << info.out;
}

// A .mxl name gets compressed MusicXML, which MuseScore opens and plays.
TEST_F(NotationProgramsTest, CompressedMusicXmlOpensAndPlays) {
  ProgramResult run =
      RunProgram({BuiltProgram("mus"), kExamples + "/TUNE.MUS", kExamples + "/BASS.MUS", "-o",
                  Path("packed.mid"), "--musicxml", Path("packed.mxl"), "--title", "Packed"},
                 "");
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_TRUE(ReadFile(Path("packed.mxl")).starts_with("PK\x03\x04"));
  MuseScore(Path("packed.mxl"), Path("packed.musescore.mid"));
  EXPECT_EQ(NoteStartDifference(NoteStartsOf(Path("packed.mid")),
                                NoteStartsOf(Path("packed.musescore.mid")), kTwoMilliseconds),
            "");
  MuseScore(Path("packed.mxl"), Path("packed.musicxml"));
  EXPECT_NE(ReadFile(Path("packed.musicxml")).find("Packed"), std::string::npos);
}

// What the example lacks, in 3/4: triplets, dots, ties and rests across bar
// lines, slurs, accidentals, octave shifts up and down, channels and
// programs of their own, and a voice with a note unit of its own (60, so
// its quarters are the notation's eighths).
TEST_F(NotationProgramsTest, MuseScoreAndLilyPondTakeWhatTheExampleLacks) {
  const std::string high = WriteScore("HIGH.MUS",
                                      "0.75     120\r\n-  high\r\n\r\n"
                                      "L12O4C\r\nL12O4D\r\nL12O4E\r\n"
                                      "L02O4F.\r\n"  // across the bar line
                                      "MLL08O4GMN\r\nMLL08O4AMN\r\n"
                                      "MLL04O4BMN\r\nMLL04O4BMN\r\n"  // tied across the bar line
                                      "P02\r\n"
                                      "L06O4C#\r\nL06O4Eb\r\nL06O4G+\r\n"
                                      "L16O4B-\r\nL16O4D##\r\nL08O5C.\r\nEND\r\n");
  const std::string low = WriteScore("LOW.MUS",
                                     "1       120\r\n\r\n"
                                     "L01O4C\r\nP04\r\nL08O3G\r\nL02O4F\r\nP01\r\nEND\r\n");
  const std::string quick = WriteScore("QUICK.MUS",
                                       "1        60\r\n\r\n"
                                       "L04O4E\r\nL04O4F\r\nL02O4G.\r\nL01O4A\r\nEND\r\n");
  Mus({"-c", "3",  "-p", "40", "-s", "1", high, "-c", "4",  "-p",  "0",  "-s",
       "-2", "-v", "64", low,  "-c", "5", "-s", "0",  "-v", "127", quick},
      "features");
  ExpectWellFormed("features");
  ExpectVerovioDraws("features");
  // Each part plays on the track's channel, program (counted from 1) and
  // volume (a percentage of the loudest velocity).
  const std::string musicxml = ReadFile(Path("features.musicxml"));
  for (const char* instrument :
       {"<midi-channel>3</midi-channel>\n        "
        "<midi-program>41</midi-program>\n        <volume>78.74016</volume>",
        "<midi-channel>4</midi-channel>\n        "
        "<midi-program>1</midi-program>\n        <volume>50.3937</volume>",
        "<midi-channel>5</midi-channel>\n        "
        "<midi-program>1</midi-program>\n        <volume>100</volume>"}) {
    EXPECT_NE(musicxml.find(instrument), std::string::npos) << instrument;
  }
  ExpectMuseScorePlaysOurNotes("features");
  ExpectLilyPondEngraves("features");
}

// A seeded voice: the length codes with a note value but 64 (whose 7.5
// ticks at the note unit 120 the event text counts as 7), dots, rests,
// legato runs and ties (an M line followed by the same pitch), accidentals,
// octaves 2 to 6 before the shift. It ends on an L line, so that no tie
// runs on into the next voice.
std::string GeneratedScore(std::mt19937& random, bool waltz, int notes) {
  const auto pick = [&](int count) { return static_cast<int>(random() % count); };
  const char* codes[] = {"01", "02", "04", "08", "16", "32", "03", "06",
                         "12", "24", "48", "04", "04", "08", "08", "16"};
  const char* pitches[] = {"C", "D", "E", "F", "G", "A", "B", "F#", "B-", "Eb", "C+", "G##"};
  std::string score = std::string(waltz ? "0.75     120" : "1       120") + "\r\n-  gen\r\n\r\n";
  std::string legato_pitch;  // the pitch of an M line just before, else empty
  for (int line = 0; line < notes; ++line) {
    const std::string code = codes[pick(16)];
    const int kind = pick(6);
    if (kind == 0) {
      score += "P" + code + "\r\n";
      legato_pitch.clear();
      continue;
    }
    const bool dotted = std::stoi(code) <= 16 && pick(4) == 0;
    std::string pitch = std::string("O") + std::to_string(2 + pick(5)) + pitches[pick(12)];
    // After an M line the same pitch text ties; a tie is always to the
    // same octave, and any other pitch differs in its text.
    if (!legato_pitch.empty() && pick(2) == 0) pitch = legato_pitch;
    while (!legato_pitch.empty() && pitch != legato_pitch &&
           pitch.substr(2) == legato_pitch.substr(2)) {
      pitch = std::string("O") + std::to_string(2 + pick(5)) + pitches[pick(12)];
    }
    const std::string text = pitch + (dotted ? "." : "");
    const bool legato = kind <= 2 && line + 1 < notes;
    score += legato ? "MLL" : "L";
    score += code;
    score += text;
    score += legato ? "MN\r\n" : "\r\n";
    legato_pitch = legato ? pitch : "";
  }
  return score + "END\r\n";
}

TEST_F(NotationProgramsTest, MuseScorePlaysGeneratedScoresAtTheirTicks) {
  for (unsigned seed : {1u, 2u, 3u, 4u}) {
    SCOPED_TRACE(seed);
    std::mt19937 random(seed);
    const bool waltz = seed % 2 == 0;
    const std::string name = "generated" + std::to_string(seed);
    const std::string first = WriteScore(name + "a.MUS", GeneratedScore(random, waltz, 60));
    const std::string second = WriteScore(name + "b.MUS", GeneratedScore(random, waltz, 60));
    Mus({"-s", seed % 3 == 0 ? "-1" : "1", first, "-s", "0", second}, name);
    // MuseScore's importer talks of the triplets that random lines leave
    // unfinished at a bar line; it still plays them at their times.
    ExpectMuseScorePlaysOurNotes(name, false);
    ExpectVerovioDraws(name);
  }
}

}  // namespace
}  // namespace mus::notation_test
