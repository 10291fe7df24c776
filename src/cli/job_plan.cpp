#include "cli/job_plan.h"

#include <filesystem>
#include <map>
#include <optional>

namespace mus {

namespace {

namespace fs = std::filesystem;

constexpr size_t kMidiChannels = 16;

std::string TrackName(const std::string& score_path) {
  return fs::path(score_path).stem().string();
}

// The score's name with the extension ".mid", in `directory` or beside it.
std::string MidiPathFor(const std::string& score_path, const std::string& directory) {
  fs::path midi = fs::path(score_path);
  if (!directory.empty()) midi = fs::path(directory) / midi.filename();
  return midi.replace_extension(".mid").string();
}

// One spelling for every path of the same file, whether it exists or not:
// its directory resolved (once for each directory, as thousands of scores
// usually share a few) and its name.
class SameFileKeys {
 public:
  std::string KeyOf(const std::string& path) {
    // Without a working directory the path is compared as written.
    std::error_code ignored;
    fs::path absolute = fs::absolute(path, ignored).lexically_normal();
    std::string directory = absolute.parent_path().string();
    auto [place, added] = directories_.try_emplace(directory);
    if (added) place->second = fs::weakly_canonical(directory, ignored).string();
    return place->second + "/" + absolute.filename().string();
  }

 private:
  std::map<std::string, std::string> directories_;
};

// What --each writes beside the MIDI file `midi_path` into `folder`: the
// MIDI file's name with `extension`; empty when `folder` is.
std::string EachOutputPath(const std::string& folder, const std::string& midi_path,
                           const std::string& extension) {
  if (folder.empty()) return {};
  return (fs::path(folder) / fs::path(midi_path).filename()).replace_extension(extension).string();
}

void CheckOutputFolder(const char* option, const std::string& folder) {
  std::error_code error;
  if (!folder.empty() && !fs::is_directory(folder, error)) {
    throw UsageError(std::string("option ") + option + ": with --each, an existing folder, not '" +
                     folder + "'");
  }
}

std::vector<PiecePlan> OnePiece(const CommandLineOptions& options) {
  PiecePlan piece;
  piece.midi_path =
      options.output.empty() ? MidiPathFor(options.scores.front().path, "") : options.output;
  piece.events_path = options.events;
  piece.roll_path = options.roll;
  piece.wav_path = options.wav;
  if (!options.wav.empty()) {
    const std::optional<previews::SoundType> type =
        previews::SoundTypeFor(options.wav, options.audio_type);
    if (!type) {
      throw UsageError("option --audio: " + options.wav + " ends in no sound type (" +
                       previews::kSoundTypeNames + ")");
    }
    piece.audio_type = *type;
  }
  piece.musicxml_path = options.musicxml;
  for (const ScoreArgument& score : options.scores) {
    size_t track_number = piece.tracks.size() + 1;
    if (track_number > kMidiChannels && score.answers.channel.empty()) {
      throw UsageError("score " + std::to_string(track_number) + " (" + score.path +
                       ") needs its own -c: its track number is no MIDI channel");
    }
    piece.tracks.push_back({score.path, TrackName(score.path), score.answers});
  }
  return {piece};
}

std::vector<PiecePlan> PieceEach(const CommandLineOptions& options) {
  if (!options.output.empty()) throw UsageError("option -o cannot be used with --each");
  if (!options.events.empty()) throw UsageError("option --events cannot be used with --each");
  if (options.play) throw UsageError("option --play cannot be used with --each");
  CheckOutputFolder("--roll", options.roll);
  CheckOutputFolder("--audio", options.wav);
  CheckOutputFolder("--musicxml", options.musicxml);
  std::vector<PiecePlan> pieces;
  TrackAnswers carried;
  for (const ScoreArgument& score : options.scores) {
    const TrackAnswers& given = score.answers;
    if (!given.program.empty()) carried.program = given.program;
    if (!given.octave_shift.empty()) carried.octave_shift = given.octave_shift;
    if (!given.volume.empty()) carried.volume = given.volume;
    TrackAnswers answers = carried;
    answers.channel = given.channel;
    PiecePlan piece;
    piece.midi_path = MidiPathFor(score.path, options.directory);
    piece.roll_path = EachOutputPath(options.roll, piece.midi_path, ".svg");
    piece.audio_type = options.audio_type.value_or(previews::SoundType::kWav);
    piece.wav_path = EachOutputPath(options.wav, piece.midi_path,
                                    std::string(".") + previews::SoundTypeName(piece.audio_type));
    piece.musicxml_path = EachOutputPath(options.musicxml, piece.midi_path, ".musicxml");
    piece.tracks.push_back({score.path, TrackName(score.path), answers});
    pieces.push_back(std::move(piece));
  }
  return pieces;
}

// An output file and what writes it: a piece's score and which output.
struct Owner {
  const std::string* score = nullptr;  // null: a score file itself
  const char* output = "";
};

void CheckOutputs(const std::vector<PiecePlan>& pieces) {
  SameFileKeys keys;
  std::map<std::string, Owner> owners;  // file key to what writes it
  for (const PiecePlan& piece : pieces) {
    for (const TrackPlan& track : piece.tracks)
      owners.emplace(keys.KeyOf(track.score_path), Owner());
  }
  auto claim = [&owners, &keys](const std::string& path, const Owner& claimant) {
    auto [owner, added] = owners.emplace(keys.KeyOf(path), claimant);
    if (added) return;
    const Owner& first = owner->second;
    if (first.score == nullptr) throw UsageError(path + " would replace a score file");
    if (first.score == claimant.score) {
      throw UsageError(std::string("the ") + first.output + " and the " + claimant.output +
                       " are both " + path);
    }
    throw UsageError(*first.score + " and " + *claimant.score + " would both write " + path);
  };
  for (const PiecePlan& piece : pieces) {
    const std::string* score = &piece.tracks.front().score_path;
    claim(piece.midi_path, {score, "MIDI file"});
    const std::pair<const std::string*, const char*> outputs[] = {
        {&piece.events_path, "event text"},
        {&piece.roll_path, "piano roll"},
        {&piece.wav_path, "sound"},
        {&piece.musicxml_path, "notation"},
    };
    for (const auto& [path, output] : outputs) {
      if (!path->empty()) claim(*path, {score, output});
    }
  }
}

}  // namespace

std::vector<PiecePlan> PlanPieces(const CommandLineOptions& options) {
  if (options.scores.empty()) throw UsageError("no score files given");
  if (!options.each && !options.directory.empty()) {
    throw UsageError("option -d is for --each; use -o to name the MIDI file");
  }
  std::vector<PiecePlan> pieces = options.each ? PieceEach(options) : OnePiece(options);
  CheckOutputs(pieces);
  return pieces;
}

}  // namespace mus
