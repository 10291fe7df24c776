#include "cli/update_rule.h"

#include <sys/stat.h>

#include <cstdint>
#include <ctime>
#include <optional>
#include <utility>

#include "cli/stdin_score.h"

namespace mus {

namespace {

// Seconds and nanoseconds, ordered as modification times are.
using FileTime = std::pair<int64_t, int64_t>;

FileTime TimeOf(const timespec& time) { return {time.tv_sec, time.tv_nsec}; }

// The modification time of a file that an output replaces; none for a
// missing file, a device, a FIFO or a socket.
std::optional<FileTime> ReplacedFileTime(const std::string& path) {
  struct stat info;
  if (stat(path.c_str(), &info) != 0) return std::nullopt;
  if (S_ISCHR(info.st_mode) || S_ISBLK(info.st_mode) || S_ISFIFO(info.st_mode) ||
      S_ISSOCK(info.st_mode)) {
    return std::nullopt;
  }
  return TimeOf(info.st_mtim);
}

// The newest of the piece's scores and its path; none when a score has no
// time (standard input, a missing file), which makes every output old.
struct NewestScore {
  std::optional<FileTime> time;
  std::string path;
};

NewestScore NewestScoreOf(const PiecePlan& piece) {
  NewestScore newest{FileTime{}, piece.tracks.front().score_path};
  for (const TrackPlan& track : piece.tracks) {
    struct stat info;
    if (IsStandardInput(track.score_path)) return {std::nullopt, "standard input"};
    if (stat(track.score_path.c_str(), &info) != 0) return {std::nullopt, track.score_path};
    if (TimeOf(info.st_mtim) > *newest.time) newest = {TimeOf(info.st_mtim), track.score_path};
  }
  return newest;
}

std::vector<PlannedOutput> PlannedOutputsOf(const PiecePlan& piece) {
  std::vector<PlannedOutput> outputs;
  for (const PieceOutput& output : OutputsOf(piece)) outputs.push_back({*output.path, ""});
  return outputs;
}

}  // namespace

PieceDecision DecidePiece(const PiecePlan& piece, const CommandLineOptions& options) {
  PieceDecision decision;
  decision.outputs = PlannedOutputsOf(piece);
  if (!options.update && !options.no_clobber) return decision;
  const NewestScore newest = NewestScoreOf(piece);
  bool out_of_date = false;
  for (PlannedOutput& output : decision.outputs) {
    const std::optional<FileTime> time = ReplacedFileTime(output.path);
    if (time && options.no_clobber && decision.existing.empty()) decision.existing = output.path;
    if (!time) {
      output.reason = "missing";
    } else if (!newest.time || *time < *newest.time) {
      output.reason = "older than " + newest.path;
    }
    out_of_date = out_of_date || !output.reason.empty();
    if (!options.update) output.reason.clear();
  }
  if (options.update && !out_of_date) {
    decision.action = PieceAction::kUpToDate;
  } else if (!decision.existing.empty()) {
    decision.action = PieceAction::kSkip;
  }
  return decision;
}

}  // namespace mus
