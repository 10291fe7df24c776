#include "cli/job_plan.h"

#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <map>
#include <new>
#include <optional>
#include <system_error>
#include <thread>
#include <unordered_map>

#include "cli/located_report.h"
#include "cli/site_plan.h"
#include "cli/stdin_score.h"
#include "cli/worker_count.h"
#include "output/file_identity.h"
#include "output/shown_name.h"
#include "previews/sound_types.h"

namespace mus {

namespace {

namespace fs = std::filesystem;

constexpr size_t kMidiChannels = 16;
// The fewest paths worth a thread of their own for the plan's lookups: a
// thread costs as much to start as a few hundred lookups.
constexpr size_t kPathsPerLookupThread = 1024;

std::string TrackName(const std::string& score_path) {
  return fs::path(score_path).stem().string();
}

// The path a score's track and outputs are named after: for standard
// input, the file name it stands for, so its piece is the one that file
// would make.
std::string NamingPath(const std::string& score_path, const CommandLineOptions& options) {
  if (!IsStandardInput(score_path)) return score_path;
  return options.stdin_name.empty() ? std::string(kStandardInputName) : options.stdin_name;
}

void CheckStandardInput(const CommandLineOptions& options) {
  size_t readers = 0;
  for (const ScoreArgument& score : options.scores) readers += IsStandardInput(score.path) ? 1 : 0;
  if (readers > 1) throw UsageError("standard input ('-') can be read as one score only");
  if (readers == 0 && !options.stdin_name.empty()) {
    throw UsageError("option --name names standard input ('-'), but no score reads it");
  }
}

// The score's name with the extension ".mid", in `directory` or beside it.
std::string MidiPathFor(const std::string& score_path, const std::string& directory) {
  fs::path midi = fs::path(score_path);
  if (!directory.empty()) midi = fs::path(directory) / midi.filename();
  return midi.replace_extension(".mid").string();
}

// One spelling of a directory however it is reached: its device and file
// number when it exists (one stat, where resolving its path would read
// every link on the way up), else its path as written.
std::string DirectoryKey(const std::string& directory) {
  struct stat info;
  if (stat(directory.c_str(), &info) != 0) return directory;
  return std::to_string(info.st_dev) + ":" + std::to_string(info.st_ino);
}

// One spelling for every path of the same file, whether it exists or not:
// a file that is there by its device and inode, links followed; one that is
// not yet by its directory's key (once for each directory, as thousands of
// scores usually share a few) and its name; "-" as the file standard output
// writes to.
class SameFileKeys {
 public:
  std::string KeyOf(const output::FileIdentity& identity) {
    if (identity.exists) {
      return std::to_string(identity.device_number) + ":" + std::to_string(identity.inode);
    }
    fs::path absolute = Absolute(identity.target).lexically_normal();
    std::string directory = absolute.parent_path().string();
    auto [place, added] = directories_.try_emplace(directory);
    if (added) place->second = DirectoryKey(directory);
    return place->second + "/" + absolute.filename().string();
  }

 private:
  // The working directory is asked for once, not for every path; without
  // one, a path is compared as written.
  fs::path Absolute(const fs::path& path) {
    if (path.is_absolute()) return path;
    if (!working_directory_) {
      std::error_code ignored;
      working_directory_ = fs::current_path(ignored);
    }
    return *working_directory_ / path;
  }

  std::map<std::string, std::string> directories_;
  std::optional<fs::path> working_directory_;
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
                     EscapedName(folder) + "'");
  }
}

std::vector<PiecePlan> OnePiece(const CommandLineOptions& options) {
  PiecePlan piece;
  piece.midi_path = options.output.empty()
                        ? MidiPathFor(NamingPath(options.scores.front().path, options), "")
                        : options.output;
  piece.events_path = options.events;
  piece.roll_path = options.roll;
  piece.wav_path = options.wav;
  if (!options.wav.empty()) {
    const std::optional<previews::SoundType> type =
        previews::SoundTypeFor(options.wav, options.audio_type);
    if (!type) {
      throw UsageError("option --audio: " + EscapedName(options.wav) + " ends in no sound type (" +
                       previews::kSoundTypeNames + ")");
    }
    piece.audio_type = *type;
  }
  piece.musicxml_path = options.musicxml;
  for (const ScoreArgument& score : options.scores) {
    size_t track_number = piece.tracks.size() + 1;
    if (track_number > kMidiChannels && score.answers.channel.empty()) {
      throw UsageError("score " + std::to_string(track_number) + " (" + EscapedName(score.path) +
                       ") needs its own -c: its track number is no MIDI channel");
    }
    piece.tracks.push_back({score.path, TrackName(NamingPath(score.path, options)), score.answers});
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
    const std::string naming_path = NamingPath(score.path, options);
    piece.midi_path = MidiPathFor(naming_path, options.directory);
    piece.roll_path = EachOutputPath(options.roll, piece.midi_path, ".svg");
    piece.audio_type = options.audio_type.value_or(previews::SoundType::kWav);
    piece.wav_path = EachOutputPath(options.wav, piece.midi_path,
                                    std::string(".") + previews::SoundTypeName(piece.audio_type));
    piece.musicxml_path = EachOutputPath(options.musicxml, piece.midi_path, ".musicxml");
    piece.tracks.push_back({score.path, TrackName(naming_path), answers});
    pieces.push_back(std::move(piece));
  }
  return pieces;
}

// A file of the run and what it is: an input (a score, the SoundFont) or a
// piece's output.
struct Owner {
  const std::string* path = nullptr;   // as the command line names it
  const std::string* score = nullptr;  // null: an input
  const char* role = "";
};

std::string Shown(const std::string& path) { return output::ShownName(path); }

[[noreturn]] void RefuseClash(const Owner& first, const Owner& claimant) {
  const std::string& path = *claimant.path;
  if (first.score == nullptr) {
    throw UsageError(Shown(path) + " would replace the " + first.role + " " + Shown(*first.path));
  }
  if (first.score == claimant.score) {
    throw UsageError(std::string("the ") + first.role + " and the " + claimant.role + " are both " +
                     Shown(path));
  }
  throw UsageError(Shown(*first.score) + " and " + Shown(*claimant.score) + " would both write " +
                   Shown(path));
}

// Whether the output at `path`, whose file is `identity`, goes where standard
// output (`standard_output`) does. Only "-" does when that is a device: a
// terminal or /dev/null may be written by other means too.
bool GoesToStandardOutput(const std::string& path, const output::FileIdentity& identity,
                          const output::FileIdentity& standard_output) {
  return path == "-" || (!standard_output.device && identity.SameFileAs(standard_output));
}

// The identities of `paths`, in order, looked up on as many as `threads`
// threads: for thousands of scores the lookups are most of the plan's time,
// and each is apart from the others. Should a thread not start, this one
// looks up its share; should one run out of memory, this one looks up all
// again, so that the failure is raised here.
std::vector<output::FileIdentity> IdentitiesOf(const std::vector<const std::string*>& paths,
                                               size_t threads) {
  std::vector<output::FileIdentity> identities(paths.size());
  auto look_up = [&paths, &identities](size_t first, size_t end) {
    for (size_t i = first; i < end; ++i) identities[i] = output::IdentityOf(*paths[i]);
  };
  std::atomic<bool> helper_failed = false;
  auto look_up_apart = [&look_up, &helper_failed](size_t first, size_t end) {
    try {
      look_up(first, end);
    } catch (const std::bad_alloc&) {
      helper_failed = true;
    }
  };
  const size_t share = (paths.size() + threads - 1) / threads;
  {
    std::vector<std::jthread> helpers;
    for (size_t first = share; first < paths.size(); first += share) {
      const size_t end = std::min(first + share, paths.size());
      try {
        helpers.emplace_back(look_up_apart, first, end);
      } catch (const std::system_error&) {
        look_up(first, end);
      }
    }
    look_up(0, std::min(share, paths.size()));
  }  // every helper joined
  if (helper_failed) look_up(0, paths.size());
  return identities;
}

// The scores a plan reads from files, then every output of every piece:
// the paths whose identities it compares.
std::vector<const std::string*> ComparedPaths(const std::vector<PiecePlan>& pieces) {
  std::vector<const std::string*> paths;
  for (const PiecePlan& piece : pieces) {
    for (const TrackPlan& track : piece.tracks) {
      if (!IsStandardInput(track.score_path)) paths.push_back(&track.score_path);
    }
  }
  for (const PiecePlan& piece : pieces) {
    for (const PieceOutput& output : OutputsOf(piece)) paths.push_back(output.path);
  }
  return paths;
}

void CheckOutputs(std::vector<PiecePlan>& pieces, const std::string& soundfont,
                  size_t lookup_threads) {
  const std::vector<const std::string*> paths = ComparedPaths(pieces);
  const std::vector<output::FileIdentity> identities = IdentitiesOf(paths, lookup_threads);
  size_t next = 0;  // the identity of the next path in `paths`
  SameFileKeys keys;
  std::unordered_map<std::string, Owner> owners;  // file key to what reads or writes it
  owners.reserve(paths.size() + 1);
  for (const PiecePlan& piece : pieces) {
    for (const TrackPlan& track : piece.tracks) {
      if (IsStandardInput(track.score_path)) continue;
      owners.emplace(keys.KeyOf(identities[next++]),
                     Owner{&track.score_path, nullptr, "score file"});
    }
  }
  if (!soundfont.empty())
    owners.emplace(keys.KeyOf(output::IdentityOf(soundfont)),
                   Owner{&soundfont, nullptr, "SoundFont"});
  auto claim = [&owners, &keys](const Owner& claimant, const output::FileIdentity& identity) {
    // A character device (/dev/null) is written directly and harmless to
    // share; standard output takes one output all the same.
    const bool standard_output = *claimant.path == "-";
    if (identity.device && !standard_output) return;
    const std::string key = identity.device ? "-" : keys.KeyOf(identity);
    auto [owner, added] = owners.emplace(key, claimant);
    if (!added) RefuseClash(owner->second, claimant);
  };
  const output::FileIdentity standard_output = output::IdentityOf("-");
  for (PiecePlan& piece : pieces) {
    const std::string* score = &piece.tracks.front().score_path;
    for (const PieceOutput& output : OutputsOf(piece)) {
      const output::FileIdentity& identity = identities[next++];
      claim({output.path, score, output.what}, identity);
      if (output.path == &piece.midi_path) piece.midi_path_free = identity.free;
      // The site's page is no output of the piece's own run.
      if (output.path != &piece.page_path &&
          GoesToStandardOutput(*output.path, identity, standard_output)) {
        piece.writes_standard_output = true;
      }
    }
  }
}

}  // namespace

std::vector<PieceOutput> OutputsOf(const PiecePlan& piece) {
  const std::pair<const std::string*, const char*> outputs[] = {
      {&piece.midi_path, "MIDI file"},    {&piece.events_path, "event text"},
      {&piece.roll_path, "piano roll"},   {&piece.wav_path, "sound"},
      {&piece.musicxml_path, "notation"}, {&piece.page_path, "page"},
  };
  std::vector<PieceOutput> asked;
  for (const auto& [path, output] : outputs) {
    if (!path->empty()) asked.push_back({path, output});
  }
  return asked;
}

std::vector<PiecePlan> PlanPieces(const CommandLineOptions& options) {
  if (options.scores.empty()) throw UsageError("no score files given");
  if (!options.each && !options.directory.empty()) {
    throw UsageError("option -d is for --each; use -o to name the MIDI file");
  }
  CheckStandardInput(options);
  std::vector<PiecePlan> pieces = options.each ? PieceEach(options) : OnePiece(options);
  if (!options.html.empty()) PlanSite(options, pieces);
  const bool sound = std::any_of(pieces.begin(), pieces.end(),
                                 [](const PiecePlan& piece) { return !piece.wav_path.empty(); });
  const std::string soundfont = !sound && !options.play ? std::string() : ChosenSoundFont(options);
  const size_t lookup_threads =
      pieces.size() < 2 * kPathsPerLookupThread
          ? 1
          : WorkerCount(static_cast<size_t>(options.jobs), pieces.size() / kPathsPerLookupThread);
  CheckOutputs(pieces, soundfont, lookup_threads);
  return pieces;
}

}  // namespace mus
