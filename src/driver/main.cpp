// mus: combines score files into one event text file and runs the MIDI
// converter on it. Without arguments everything comes from the console
// dialogue; with score files the command line gives the same answers.
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <memory>
#include <new>
#include <string_view>
#include <vector>

#include "cli/check_mode.h"
#include "cli/cli_options.h"
#include "cli/command_line_mode.h"
#include "cli/job_plan.h"
#include "console/console.h"
#include "console/pipe_answers.h"
#include "console/run_time_report.h"
#include "console/terminal.h"
#include "console/terminal_answers.h"
#include "driver/conversion.h"
#include "driver/score_format_help.h"
#include "runtime/write_all.h"
#include "runtime/write_buffer_size.h"

namespace {

// Printed by --help, with kScoreFormatHelp right after it. It states the defaults, the ranges,
// which track options carry over to later scores and the exit statuses, so a change to the option
// parser, to PlanPieces or to a returned status needs a matching change here. PrintAll writes it
// byte for byte and not as a format, so a percent sign needs no doubling.
constexpr const char* kUsage =
    "usage: mus                              the dialogue\n"
    "       mus [OPTIONS] SCORE...           scores as tracks 1..N of one MIDI file\n"
    "       mus --each [OPTIONS] SCORE...    every score a MIDI file of its own\n"
    "       mus --check [OPTIONS] SCORE...   report every problem, write nothing\n"
    "       mus --help | --version\n"
    "\n"
    "Without arguments mus asks on the console for the score names\n"
    "(C:\\MELDAK\\<name>.MUS), the MIDI name, the tempo multiplier and the settings\n"
    "of every track; answers may be typed or piped in, one per line. The event\n"
    "text goes to C:\\MELDAK\\<midi name>.TXT, then \"T2MF <text> <midi>\" runs.\n"
    "\n"
    "Drive C: is the directory $MUS_DRIVE_C (default: the current directory).\n"
    "Another drive X: would be $MUS_DRIVE_X, but no run reaches one: every path\n"
    "of the dialogue is on C:, and a name cannot hold a colon. $COMSPEC, when\n"
    "set, names the program that runs the converter command as \"/C <command>\".\n"
    "A variable that is set but empty counts as unset.\n"
    "\n"
    "With score files (host paths, any folder and name) nothing is asked: the\n"
    "options give the answers, and the event text and MIDI bytes are those the\n"
    "dialogue writes for the same answers. A score \"-\" is read from standard\n"
    "input, once in a run.\n"
    "  -o, --output FILE        the MIDI file (default: beside the first score, .mid)\n"
    "  -d, --directory DIR      where --each writes (default: beside each score)\n"
    "  -t, --tempo X            tempo multiplier, a positive number (default 1)\n"
    "      --events FILE        keep the event text in FILE\n"
    "      --transcript         show every score line with its event lines\n"
    "  -q, --quiet              print nothing but errors\n"
    "  -j, --jobs N             --each: scores at once (default: one per processor)\n"
    "  -u, --update             convert a score only when an output is missing or\n"
    "                           older than the score\n"
    "  -n, --no-clobber         never replace an output: skip the score (exit 3)\n"
    "      --dry-run            tell what would be written, write nothing\n"
    "      --name NAME          the file name that the score \"-\" (standard\n"
    "                           input) stands for (default: stdin)\n"
    "Outputs made from each MIDI file (with --each: existing folders that get\n"
    "NAME.svg, NAME.wav (or --audio-type's), NAME.musicxml for every NAME.mid):\n"
    "      --roll FILE          a piano-roll picture (SVG)\n"
    "      --audio FILE         the sound through FluidSynth, its type by its name:\n"
    "                           .wav (16-bit), .flac, .ogg, .mp3 (44,100 Hz stereo),\n"
    "                           .opus at 48,000 Hz; \"-\" standard output (--wav FILE\n"
    "                           is the same); levelled to -16 LUFS, peaks <= -1 dBTP\n"
    "      --audio-type TYPE    wav, flac, ogg, opus or mp3: for \"-\" and --each\n"
    "      --gain DB            moves the level (-60 to 60), never past -1 dBTP\n"
    "      --play               play the piece now through the sound server\n"
    "      --soundfont FILE     the General MIDI SoundFont (default: $MUS_SOUNDFONT,\n"
    "                           else /usr/share/sounds/sf2/default-GM.sf2)\n"
    "      --musicxml FILE      the notation (MusicXML 4.0; FILE.mxl: compressed)\n"
    "      --title TEXT         the notation's title (default: first prelude line)\n"
    "      --key KEY            the notation's key: G, Bb, e, 0, -3 (else inferred)\n"
    "      --html DIR           a site to browse, read and play the pieces from\n"
    "                           file:// (DIR/index.html, a page per piece), with\n"
    "                           the sound of --wav, else a WAV of its own when a\n"
    "                           SoundFont is there; verovio's toolkit from\n"
    "                           $MUS_VEROVIO, else beside mus\n"
    "Checking (nothing is written; with --each every score on its own):\n"
    "      --check              every error and warning as FILE:LINE:COLUMN, then\n"
    "                           \"N errors, M warnings in K files\"\n"
    "      --strict             --check: warnings count as errors\n"
    "      --json               --check: one JSON object per problem per line\n"
    "Every output appears only whole, or an older file stays as it was; a link is\n"
    "followed, a device or FIFO written directly, and any one output may be \"-\",\n"
    "standard output. An output that is an input or another output is refused.\n"
    "Track options, before the score they apply to:\n"
    "  -c, --channel N          1-16, this score only (default: its track number;\n"
    "                           a score after the 16th needs its own)\n"
    "  -p, --program N          0-127 (default 0), carried to the scores after it\n"
    "  -s, --octave-shift N     -10 to 10 (default 0), carried\n"
    "  -v, --volume N           0-127 (default 100; 0 gives 100), carried\n"
    "\n"
    "Examples:\n"
    "  mus -p 40 tune.mus -p 32 -s -1 bass.mus -o song.mid\n"
    "  mus --each -d midi/ scores/*.mus\n"
    "  mus tune.mus bass.mus --roll song.svg --audio song.flac --musicxml song.mxl\n"
    "  mus tune.mus bass.mus --play\n"
    "  mus --each --roll rolls/ --musicxml notation/ scores/*.mus\n"
    "  mus --each -d midi/ scores/*.mus --html site/\n"
    "  mus --each -u -d midi/ scores/*.mus\n"
    "  unzip -p scores.zip tune.mus | mus --name tune.mus - -o tune.mid\n"
    "  mus --check --each scores/*.mus\n"
    "\n"
    "Warnings (input that converts but is probably not what was meant) go to\n"
    "standard error; -q drops them.\n"
    "\n"
    "Exit status: 0 done, 1 a failure (a run-time error, a score that failed,\n"
    "a failed converter or output, an unusable SoundFont; with --check an\n"
    "error), 2 bad arguments, 3 a score skipped by -n (and no failure),\n"
    "130 Ctrl+C; 143, 129, 141 SIGTERM, SIGHUP, a closed standard output.\n";

// Brings its own line end, as PrintAll adds none.
constexpr const char* kVersion = "mus 1.0.0\n";

// Follows the message about a bad argument on standard error; the full usage would push that
// message off the screen.
constexpr const char* kShortUsage =
    "usage: mus [OPTIONS] SCORE...\n"
    "       mus --each [OPTIONS] SCORE...\n"
    "Try 'mus --help' for more.\n";

// Writes all of `text` to standard output, straight: the usage and the
// version need none of the buffered streams' setting up.
void PrintAll(std::string_view text) { mus::WriteAll(STDOUT_FILENO, text); }

// Runs the command-line mode; returns the exit status.
int RunWithArguments(int argc, char** argv) {
  // The parser and PlanPieces both report bad arguments by throwing UsageError, and both end in
  // the one handler below with status 2. PlanPieces throws before either mode starts, so a refused
  // plan has converted nothing.
  try {
    mus::CommandLineOptions options = mus::ParseCommandLine(argc, argv);
    // Answered before the plan is made, because PlanPieces refuses an empty list of scores and
    // "mus --help" names none.
    if (options.help) {
      PrintAll(kUsage);
      PrintAll(mus::kScoreFormatHelp);
      return 0;
    }
    // Tested after the help, so the help wins when both are set.
    if (options.version) {
      PrintAll(kVersion);
      return 0;
    }
    // Both modes get the same plan, so --check refuses colliding outputs just as a conversion
    // does.
    std::vector<mus::PiecePlan> pieces = mus::PlanPieces(options);
    if (options.check) return mus::RunCheckMode(options, pieces);
    return mus::RunCommandLineMode(options, pieces);
  } catch (const mus::UsageError& error) {
    // The message is an argument and not the format itself, since it can hold a path with a
    // percent sign in it.
    std::fprintf(stderr, "mus: %s\n%s", error.what(), kShortUsage);
    return 2;
  }
}

}  // namespace

// Hands over to the command-line mode when there are arguments, else sets up the console dialogue
// and runs one conversion. The console is declared after the output and the answers it is built
// from, so it is destroyed before them. The exit status comes from RunConversion, or from the
// error report when the run fails.
int main(int argc, char** argv) {
  // A size limit must fail the write ("Disk full"), not kill the program.
  signal(SIGXFSZ, SIG_IGN);
  // argc counts the program name too, so a bare "mus" has 1 and goes on to the dialogue.
  if (argc > 1) return RunWithArguments(argc, argv);

  // Asked once, because two choices below must agree on it: where the answers come from, and
  // whether a failure waits for a key.
  bool interactive = mus::StdinAndStdoutAreTerminals();
  // The questions need little room; each track plans the buffer its echo needs.
  mus::StdoutOutput output(mus::kSmallestWriteBuffer);
  // Declared outside the branches, since the console uses the chosen source until the run ends.
  std::unique_ptr<mus::AnswerSource> answers;
  if (interactive) {
    answers = std::make_unique<mus::TerminalAnswers>();
  } else {
    answers = std::make_unique<mus::PipeAnswers>(STDIN_FILENO);
  }
  mus::Console console(output, *answers);
  // Lives outside the try block, so that a failure report can still close the files that the run
  // left open.
  mus::OpenFiles files;
  // Declared after `files`, because during the run its event text points to a record file that
  // `files` opened.
  mus::ConversionState state;
  // Stays empty when the run is not interactive, so the report then gets no function to wait with,
  // and a run fed from a pipe has nobody to press a key.
  std::function<void()> wait_for_key;
  if (interactive) wait_for_key = mus::WaitForAnyKey;
  // The one route for both handlers below: what ReportRunTimeError returns becomes the exit
  // status. Closing the files is passed as a function, which leaves the moment for it to the
  // report.
  auto report = [&](const mus::RunTimeError& error) {
    return mus::ReportRunTimeError(
        console, error, [&files] { files.CloseAllQuietly(); }, wait_for_key);
  };
  try {
    // RunConversion calls this function once, after it has closed all files, so the converter
    // finds the event text complete. The result decides the status: 0 when the command succeeded,
    // 1 when it failed or was not found.
    return mus::RunConversion(state, console, files, [&console](std::string_view line) {
      // The converter's output starts on a line of its own.
      return mus::RunCommandLine(line, mus::DriveRootFromEnvironment, [&console] {
        // Comes before the flush, so that a line end added here goes out ahead of the converter's
        // output and does not wait in the buffer.
        console.EndOpenLine();
        console.Flush();
      });
    });
  } catch (const mus::RunTimeError& error) {
    // Ctrl+C and the end of input arrive here as well, since TerminalAnswers raises them as
    // RunTimeError while an answer is read.
    return report(error);
  } catch (const std::bad_alloc&) {
    // Made into a RunTimeError, so that running out of memory is reported, closes the files and
    // gives a status in the same way as other failures.
    return report(mus::RunTimeError("Out of memory"));
  }
}
