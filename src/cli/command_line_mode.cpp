#include "cli/command_line_mode.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <new>
#include <optional>
#include <string>
#include <thread>

#include "cli/interrupt.h"
#include "cli/located_report.h"
#include "cli/midi_written.h"
#include "cli/notation_collector.h"
#include "cli/piece_conversion.h"
#include "console/console.h"
#include "console/console_output.h"
#include "previews/progress_bar.h"
#include "runtime/run_time_error.h"
#include "t2mf/piece_summary.h"

namespace mus {

namespace {

constexpr auto kProgressTick = std::chrono::milliseconds(100);

// The transcript's console asks nothing; an answer asked for is a fault.
class NoAnswers : public AnswerSource {
 public:
  std::string ReadAnswer(Console&) override { throw RunTimeError("Input past end"); }
};

void Print(int fd, std::string_view text) {
  while (!text.empty()) {
    ssize_t n = write(fd, text.data(), text.size());
    if (n <= 0) return;
    text.remove_prefix(static_cast<size_t>(n));
  }
}

// What one piece leaves to report: its summary (and transcript) for
// standard output, its failures for standard error.
struct PieceReport {
  bool written = false;
  bool interrupted = false;
  std::string out;
  std::string err;
  std::string warnings;  // on standard error too, but no failure
};

PieceReport RunPiece(const PiecePlan& piece, const CommandLineOptions& options,
                     FurtherOutputs& outputs, ConsoleOutput* transcript_output) {
  PieceReport report;
  NoAnswers no_answers;
  std::optional<Console> transcript;
  if (transcript_output != nullptr) transcript.emplace(*transcript_output, no_answers);
  std::optional<NotationCollector> notation;
  if (!piece.musicxml_path.empty()) notation.emplace();
  try {
    PieceMidi midi =
        ConvertPiece(piece, options.tempo_multiplier, transcript ? &*transcript : nullptr,
                     notation ? &*notation : nullptr);
    std::string failure = WriteMidiFile(piece.midi_path, midi);
    if (!failure.empty()) {
      report.err = FileReport(piece.midi_path, failure);
      return report;
    }
    report.written = true;
    if (!options.quiet) {
      report.out = t2mf::FormatSummary(piece.midi_path, midi.summary, midi.division) + "\n";
    }
    WrittenMidi written{piece, midi, nullptr, {}};
    if (notation) {
      written.notation = &notation->piece();
      written.notation_unusable = notation->unusable();
    }
    report.err = outputs.AfterMidiWritten(written, report.warnings);
    // Warnings are no errors: -q, which leaves nothing but errors, drops them.
    if (options.quiet) report.warnings.clear();
  } catch (const RunTimeError& error) {
    report.interrupted = error.is_break();
    if (!report.interrupted) report.err = LocatedReport(error, piece.midi_path);
  } catch (const std::bad_alloc&) {
    report.err = FileReport(piece.midi_path, "Out of memory");
  }
  if (transcript) transcript->Flush();
  return report;
}

bool WantsTranscript(const CommandLineOptions& options) {
  return options.transcript && !options.quiet;
}

// Why --each cannot write into `directory`, empty when it can: told once,
// before any work, rather than for every score.
std::string UnusableDirectory(const std::string& directory) {
  struct stat info;
  if (stat(directory.c_str(), &info) != 0) {
    return errno == ENOENT ? "no such directory" : std::strerror(errno);
  }
  if (!S_ISDIR(info.st_mode)) return "not a directory";
  if (access(directory.c_str(), W_OK | X_OK) != 0) {
    return std::string("cannot write: ") + std::strerror(errno);
  }
  return {};
}

int InterruptedStatus() { return 128 + InterruptSignal(); }

// True when `path` names the file that standard output writes to, as with
// "-o /dev/stdout | player": the MIDI bytes must come through alone.
bool IsStandardOutput(const std::string& path) {
  struct stat file;
  struct stat out;
  return stat(path.c_str(), &file) == 0 && fstat(STDOUT_FILENO, &out) == 0 &&
         file.st_dev == out.st_dev && file.st_ino == out.st_ino;
}

int RunOnePiece(const CommandLineOptions& options, const PiecePlan& piece,
                FurtherOutputs& outputs) {
  const bool midi_to_stdout = IsStandardOutput(piece.midi_path);
  // The sound on standard output needs it as much.
  const bool stdout_taken = midi_to_stdout || piece.wav_path == "-";
  StdoutOutput output;
  bool transcript = WantsTranscript(options) && !stdout_taken;
  PieceReport report = RunPiece(piece, options, outputs, transcript ? &output : nullptr);
  output.Flush();
  if (report.interrupted) return InterruptedStatus();
  Print(stdout_taken ? STDERR_FILENO : STDOUT_FILENO, report.out);
  Print(STDERR_FILENO, report.warnings);
  Print(STDERR_FILENO, report.err);
  return report.written && report.err.empty() ? 0 : 1;
}

// The pieces of --each, converted by worker threads in any order and
// reported by the calling thread in the order of the arguments.
class EachRun {
 public:
  EachRun(const CommandLineOptions& options, const std::vector<PiecePlan>& pieces,
          FurtherOutputs& outputs)
      : options_(options),
        pieces_(pieces),
        outputs_(outputs),
        reports_(pieces.size()),
        done_(pieces.size()) {}

  int Run() {
    size_t processors = std::max(1u, std::thread::hardware_concurrency());
    size_t workers = std::min(pieces_.size(),
                              options_.jobs > 0 ? static_cast<size_t>(options_.jobs) : processors);
    std::vector<std::thread> threads;
    for (size_t i = 0; i < workers; ++i) threads.emplace_back([this] { Work(); });
    ReportInOrder(workers);
    for (std::thread& thread : threads) thread.join();
    if (InterruptSignal() != 0) return InterruptedStatus();
    std::string tally =
        std::to_string(converted_) + " converted, " + std::to_string(failed_) + " failed\n";
    if (!options_.quiet) {
      Print(STDOUT_FILENO, tally);
    } else if (failed_ > 0) {
      Print(STDERR_FILENO, tally);
    }
    return failed_ > 0 ? 1 : 0;
  }

 private:
  void Work() {
    for (;;) {
      size_t i = next_.fetch_add(1);
      if (i >= pieces_.size() || InterruptSignal() != 0) break;
      StringOutput transcript;
      PieceReport report = RunPiece(pieces_[i], options_, outputs_,
                                    WantsTranscript(options_) ? &transcript : nullptr);
      report.out = transcript.text() + report.out;
      {
        std::lock_guard<std::mutex> lock(mutex_);
        reports_[i] = std::move(report);
        done_[i] = true;
      }
      ready_.notify_all();
    }
    {
      std::lock_guard<std::mutex> lock(mutex_);
      ++workers_finished_;
    }
    ready_.notify_all();
  }

  void ReportInOrder(size_t workers) {
    previews::ProgressBar bar(
        STDERR_FILENO, previews::ProgressAllowed(STDERR_FILENO, options_.quiet), "converting");
    const bool stdout_is_terminal = isatty(STDOUT_FILENO) == 1;
    for (size_t i = 0; i < pieces_.size(); ++i) {
      std::unique_lock<std::mutex> lock(mutex_);
      while (!done_[i] && workers_finished_ < workers) {
        ready_.wait_for(lock, kProgressTick);
        bar.Update(i, pieces_.size());
      }
      if (!done_[i]) return;  // interrupted before this piece began
      PieceReport report = std::move(reports_[i]);
      lock.unlock();
      if (report.interrupted) return;
      // The bar on standard error gives way to anything that reaches the
      // terminal.
      if (!report.err.empty() || !report.warnings.empty() ||
          (!report.out.empty() && stdout_is_terminal)) {
        bar.Erase();
      }
      Print(STDOUT_FILENO, report.out);
      Print(STDERR_FILENO, report.warnings);
      Print(STDERR_FILENO, report.err);
      ++(report.written && report.err.empty() ? converted_ : failed_);
      bar.Update(i + 1, pieces_.size());
    }
  }

  const CommandLineOptions& options_;
  const std::vector<PiecePlan>& pieces_;
  FurtherOutputs& outputs_;
  std::atomic<size_t> next_ = 0;
  std::mutex mutex_;
  std::condition_variable ready_;
  std::vector<PieceReport> reports_;  // guarded by mutex_, like the two below
  std::vector<bool> done_;
  size_t workers_finished_ = 0;
  size_t converted_ = 0;
  size_t failed_ = 0;
};

}  // namespace

int RunCommandLineMode(const CommandLineOptions& options, const std::vector<PiecePlan>& pieces) {
  CatchInterrupts();
  if (options.each && !options.directory.empty()) {
    std::string unusable = UnusableDirectory(options.directory);
    if (!unusable.empty()) {
      Print(STDERR_FILENO, FileReport(options.directory, unusable));
      return 1;
    }
  }
  // The SoundFont is loaded before any score is converted: a bad one costs
  // no work and leaves nothing written.
  FurtherOutputs outputs(options);
  std::string unprepared = outputs.Prepare();
  if (!unprepared.empty()) {
    Print(STDERR_FILENO, "mus: " + unprepared + "\n");
    return 1;
  }
  if (!options.each) return RunOnePiece(options, pieces.front(), outputs);
  return EachRun(options, pieces, outputs).Run();
}

}  // namespace mus
