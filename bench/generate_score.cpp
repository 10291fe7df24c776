// Writes a benchmark input of a given note count: score files and answers
// for mus, the matching CSV for csvmidi and ABC tune for abc2midi.
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "generator/abc_tune.h"
#include "generator/csv_file.h"
#include "generator/note_timing.h"
#include "generator/score_file.h"
#include "generator/voice_notes.h"

namespace bench {
namespace {

constexpr char kUsage[] =
    "usage: generate_score NOTES SEED OUTDIR [VOICES]\n"
    "Writes OUTDIR/drive/MELDAK/Vnn.MUS, OUTDIR/answers.txt, OUTDIR/expected.csv,\n"
    "OUTDIR/tune.abc and OUTDIR/summary.txt for NOTES note lines, in VOICES\n"
    "voices (default: as few as keep every time within 7 digits).\n";

// A voice of this many lines keeps its event times within 7 digits. Voices
// 1 to 16 take their channel by default; later ones are answered channels
// 1, 2, ... again.
constexpr uint64_t kMaxLinesPerVoice = 62'500;
constexpr uint64_t kMaxVoices = 16;
constexpr uint64_t kMaxGivenVoices = 99;
constexpr uint64_t kChannels = 16;

struct Options {
  uint64_t notes = 0;
  uint64_t seed = 0;
  std::filesystem::path out_dir;
  uint64_t voices = 0;  // 0: as few as will do
};

bool ParseCount(std::string_view text, uint64_t& value) {
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  return error == std::errc() && end == text.data() + text.size();
}

bool ParseOptions(int argc, char** argv, Options& options) {
  if ((argc != 4 && argc != 5) || !ParseCount(argv[1], options.notes) ||
      !ParseCount(argv[2], options.seed) || (argc == 5 && !ParseCount(argv[4], options.voices)))
    return false;
  options.out_dir = argv[3];
  if (argc == 5) {
    return options.voices > 0 && options.voices <= kMaxGivenVoices &&
           options.notes >= options.voices && options.notes <= kMaxLinesPerVoice * options.voices;
  }
  return options.notes > 0 && options.notes <= kMaxLinesPerVoice * kMaxVoices;
}

std::string ScoreName(uint64_t voice_number) {
  return (voice_number < 10 ? "V0" : "V") + std::to_string(voice_number);
}

uint64_t SoundingNotes(const VoiceTiming& timing) {
  uint64_t count = 0;
  for (const NoteEvent& event : timing.events) count += event.velocity > 0 ? 1 : 0;
  return count;
}

int ChannelOf(uint64_t voice_number) {
  return static_cast<int>((voice_number - 1) % kChannels + 1);
}

// Lines per voice: as even as possible, the first voices taking the rest.
std::vector<uint64_t> SplitLines(uint64_t notes, uint64_t voices) {
  if (voices == 0) voices = (notes + kMaxLinesPerVoice - 1) / kMaxLinesPerVoice;
  std::vector<uint64_t> lines(voices, notes / voices);
  for (uint64_t i = 0; i < notes % voices; ++i) ++lines[i];
  return lines;
}

void WriteSummary(const Options& options, size_t voices, uint64_t sounding_notes) {
  std::ofstream summary(options.out_dir / "summary.txt");
  summary << "notes=" << options.notes << "\nvoices=" << voices
          << "\nsounding_notes=" << sounding_notes << "\nmidi_name=" << ScoreName(1) << '\n';
  if (!summary.flush()) throw std::runtime_error("cannot write summary.txt");
}

// The files every voice adds to, and the state mus carries between voices.
struct Outputs {
  std::filesystem::path score_dir;
  CsvFile csv;
  AbcTune abc;
  TimingState timing_state;
  uint64_t sounding_notes = 0;
};

// Draws one voice and writes it as a score file, a CSV track and an ABC voice.
void WriteVoice(uint64_t voice, uint64_t lines, SeededRandom& random, Outputs& outputs) {
  std::string name = ScoreName(voice);
  std::vector<ScoreNote> notes = GenerateVoice(lines, random);
  WriteScoreFile(outputs.score_dir / (name + ".MUS"), notes);
  VoiceTiming timing = TimeVoice(notes, ChannelOf(voice), outputs.timing_state);
  outputs.csv.WriteVoice(static_cast<int>(voice), ChannelOf(voice), name, timing);
  outputs.abc.WriteVoice(static_cast<int>(voice), notes);
  outputs.sounding_notes += SoundingNotes(timing);
}

void Generate(const Options& options) {
  std::filesystem::path score_dir = options.out_dir / "drive" / "MELDAK";
  std::filesystem::create_directories(score_dir);
  std::vector<uint64_t> lines = SplitLines(options.notes, options.voices);
  Outputs outputs{score_dir,
                  CsvFile(options.out_dir / "expected.csv", static_cast<int>(lines.size())),
                  AbcTune(options.out_dir / "tune.abc"),
                  {},
                  0};
  SeededRandom random(options.seed);
  std::vector<std::string> names;
  std::vector<std::string> channel_answers;
  for (uint64_t voice = 1; voice <= lines.size(); ++voice) {
    WriteVoice(voice, lines[voice - 1], random, outputs);
    names.push_back(ScoreName(voice));
    channel_answers.push_back(voice > kChannels ? std::to_string(ChannelOf(voice)) : "");
  }
  outputs.csv.Finish();
  outputs.abc.Finish();
  WriteAnswers(options.out_dir / "answers.txt", names, channel_answers);
  WriteSummary(options, names.size(), outputs.sounding_notes);
}

}  // namespace
}  // namespace bench

int main(int argc, char** argv) {
  bench::Options options;
  if (!bench::ParseOptions(argc, argv, options)) {
    std::fputs(bench::kUsage, stderr);
    return 2;
  }
  try {
    bench::Generate(options);
  } catch (const std::exception& error) {
    std::fprintf(stderr, "generate_score: %s\n", error.what());
    return 1;
  }
  return 0;
}
