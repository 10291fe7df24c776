/*
 * Turns the parsed command line into the list of pieces to convert, each with its MIDI path and
 * its tracks, and refuses a plan whose files collide. PlanPieces checks the options, then builds
 * one piece from all the scores or one piece per score, and CheckOutputs goes over the finished
 * list before it is returned. A bad combination raises UsageError.
 */
#include "driver/job_plan.h"

#include <filesystem>
#include <map>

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

std::vector<PiecePlan> OnePiece(const CommandLineOptions& options) {
  PiecePlan piece;
  // The first score names the MIDI file when no output is given, so the scores must not be empty;
  // PlanPieces has checked that.
  piece.midi_path =
      options.output.empty() ? MidiPathFor(options.scores.front().path, "") : options.output;
  piece.events_path = options.events;
  for (const ScoreArgument& score : options.scores) {
    size_t track_number = piece.tracks.size() + 1;
    // Without -c the track number serves as the channel, which works up to 16: the 16th score may
    // go without, the 17th may not.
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
  std::vector<PiecePlan> pieces;
  // Holds the last program, octave shift and volume given, so a score without its own takes those
  // of the scores before it: with -p 40 before the first score only, the second gets 40 too.
  TrackAnswers carried;
  for (const ScoreArgument& score : options.scores) {
    const TrackAnswers& given = score.answers;
    if (!given.program.empty()) carried.program = given.program;
    if (!given.octave_shift.empty()) carried.octave_shift = given.octave_shift;
    if (!given.volume.empty()) carried.volume = given.volume;
    TrackAnswers answers = carried;
    // Set after the copy and from this score alone, so a channel never reaches the next score.
    answers.channel = given.channel;
    PiecePlan piece;
    piece.midi_path = MidiPathFor(score.path, options.directory);
    piece.tracks.push_back({score.path, TrackName(score.path), answers});
    pieces.push_back(std::move(piece));
  }
  return pieces;
}

// Takes two passes: all scores are entered first with a null owner, so an output that hits a score
// later in the list, even one of another piece, is still caught. A score named twice is no error,
// as emplace leaves the first entry alone.
void CheckOutputs(const std::vector<PiecePlan>& pieces) {
  SameFileKeys keys;
  std::map<std::string, const std::string*> owners;  // file key to the score that writes it
  for (const PiecePlan& piece : pieces) {
    for (const TrackPlan& track : piece.tracks)
      owners.emplace(keys.KeyOf(track.score_path), nullptr);
  }
  auto claim = [&owners, &keys](const std::string& path, const std::string& score) {
    // The owner is kept by address, so `pieces` must not change during the check. Equal addresses
    // mean that one piece claimed the path twice, for its MIDI file and its event text.
    auto [owner, added] = owners.emplace(keys.KeyOf(path), &score);
    if (added) return;
    if (owner->second == nullptr) throw UsageError(path + " would replace a score file");
    if (owner->second == &score)
      throw UsageError("the MIDI file and the event text are both " + path);
    throw UsageError(*owner->second + " and " + score + " would both write " + path);
  };
  for (const PiecePlan& piece : pieces) {
    claim(piece.midi_path, piece.tracks.front().score_path);
    if (!piece.events_path.empty()) claim(piece.events_path, piece.tracks.front().score_path);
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
