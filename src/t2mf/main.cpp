// The t2mf command: converts an event text file into a Standard MIDI File,
// reporting one summary line on success and one message on failure.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "output/file_identity.h"
#include "output/shown_name.h"
#include "output/signal_cleanup.h"
#include "previews/preview_options.h"
#include "runtime/write_all.h"
#include "t2mf/converter.h"
#include "t2mf/line_reader.h"
#include "t2mf/output_file.h"
#include "t2mf/piece_summary.h"

namespace t2mf {
namespace {

constexpr char kUsage[] =
    "usage: t2mf EVENTS.TXT OUT.MID [--roll OUT.svg] [--audio OUT.flac] [--play]\n"
    "            [--audio-type TYPE] [--gain DB] [--soundfont FILE]\n"
    "       t2mf -h | --help | --version\n"
    "Converts the event text EVENTS.TXT into the Standard MIDI File OUT.MID\n"
    "(\"-\" for standard output).\n"
    "  --roll OUT.svg     also draw the piece as a piano roll\n"
    "  --audio FILE       also render it to sound, its type by its name: .wav,\n"
    "                     .flac, .ogg, .mp3 (44,100 Hz stereo), .opus (48,000 Hz);\n"
    "                     \"-\" standard output; --wav FILE is the same\n"
    "  --audio-type TYPE  wav, flac, ogg, opus or mp3, for \"-\" (default wav)\n"
    "  --gain DB          moves the sound's level (-16 LUFS), never past -1 dBTP\n"
    "  --play             also play it now through the sound server\n"
    "  --soundfont FILE   the General MIDI SoundFont (default: $MUS_SOUNDFONT,\n"
    "                     else /usr/share/sounds/sf2/default-GM.sf2)\n";

constexpr char kVersion[] = "t2mf " T2MF_VERSION "\n";

constexpr int kExitFailure = 1;
constexpr int kExitUsage = 2;

// Writes `text` and a line end to `fd` in one write where it can, with no
// stream set up for it: the summary of a small run costs no stdio buffer.
void PrintLine(int fd, std::string text) {
  text += '\n';
  mus::WriteAll(fd, text);
}

int FailAbout(std::string_view path, const std::string& what) {
  PrintLine(STDERR_FILENO, "t2mf: " + output::ShownName(path) + ": " + what);
  return kExitFailure;
}

std::string AtLine(std::string_view path, const LineMessage& message) {
  return "t2mf: " + output::ShownName(path) + ":" + std::to_string(message.line) + ": " +
         message.text;
}

// Closes the input when the run ends, however it ends.
class InputFile {
 public:
  explicit InputFile(const char* path) : fd_(open(path, O_RDONLY | O_CLOEXEC)) {}
  ~InputFile() {
    if (fd_ >= 0) {
      close(fd_);
    }
  }
  InputFile(const InputFile&) = delete;
  InputFile& operator=(const InputFile&) = delete;

  int fd() const { return fd_; }

 private:
  int fd_;
};

// Feeds every line to `converter` and ends the text; false at the first
// failure of the input, the text or the output.
bool ConvertLines(LineReader& lines, Converter& converter) {
  std::string_view whole_lines;
  while (lines.NextLines(whole_lines)) {
    if (!converter.ReadLines(whole_lines)) {
      return false;
    }
  }
  std::string_view line;
  while (lines.Next(line)) {
    if (!converter.ReadLine(line)) {
      return false;
    }
  }
  return lines.error_number() == 0 && converter.Finish();
}

// Converts, and stores the MIDI file's bytes in `midi` when they cannot be
// read back from `output_path` (standard output, a device, a FIFO).
// `summary_to_error`: an output takes standard output, so the summary keeps
// out of it.
int Convert(const char* input_path, const char* output_path, bool summary_to_error,
            std::string& midi) {
  InputFile input(input_path);
  if (input.fd() < 0) {
    return FailAbout(input_path, std::string("cannot open: ") + std::strerror(errno));
  }
  OutputFile output(output_path);
  if (!output.Open()) {
    return FailAbout(output_path, output.error());
  }
  Converter converter(output);
  LineReader lines(input.fd());
  if (!ConvertLines(lines, converter) || !output.Commit()) {
    if (lines.error_number() != 0) {
      return FailAbout(input_path,
                       std::string("cannot read: ") + std::strerror(lines.error_number()));
    }
    if (!output.error().empty()) {
      return FailAbout(output_path, output.error());
    }
    PrintLine(STDERR_FILENO, AtLine(input_path, converter.error()));
    return kExitFailure;
  }
  if (output.IsDirect()) {
    midi = output.direct_bytes();
  }
  // Warnings only once the file is in place: a failed run says one thing.
  for (const LineMessage& warning : converter.warnings()) {
    PrintLine(STDERR_FILENO, AtLine(input_path, warning));
  }
  PrintLine(
      summary_to_error || output.IsStandardOutput() ? STDERR_FILENO : STDOUT_FILENO,
      FormatSummary(output::ShownName(output_path), converter.summary(), converter.division()));
  return 0;
}

// A file the run reads or writes, and what it is to the run.
struct RunFile {
  const char* role;
  std::string path;
  output::FileIdentity identity;
};

// What makes two names of a file that is not there yet the same.
std::string WhereMade(const RunFile& file) {
  std::error_code ignored;
  return std::filesystem::weakly_canonical(std::filesystem::absolute(file.identity.target, ignored),
                                           ignored)
      .string();
}

bool SameOutput(const RunFile& first, const RunFile& second) {
  if (first.path == "-" && second.path == "-") {
    return true;
  }
  if (first.identity.exists || second.identity.exists) {
    // Two outputs may share a harmless device: -o /dev/null --roll /dev/null.
    return first.identity.SameFileAs(second.identity) && !first.identity.device;
  }
  return WhereMade(first) == WhereMade(second);
}

// Why the run must not start, checked before anything is read or written:
// an output that is an input (the same file, through any link), or two
// outputs that are one file ("-" twice among them). Empty when none.
std::string Clash(const std::vector<RunFile>& inputs, const std::vector<RunFile>& outputs) {
  for (size_t i = 0; i < outputs.size(); ++i) {
    const RunFile& out = outputs[i];
    for (const RunFile& in : inputs) {
      if (out.identity.SameFileAs(in.identity) && !in.identity.device) {
        return "the " + std::string(out.role) + " " + output::ShownName(out.path) +
               " would replace the " + in.role + " " + output::ShownName(in.path);
      }
    }
    for (size_t j = 0; j < i; ++j) {
      if (SameOutput(outputs[j], out)) {
        return "the " + std::string(outputs[j].role) + " and the " + out.role + " are both " +
               output::ShownName(out.path);
      }
    }
  }
  return {};
}

RunFile FileOfRun(const char* role, const std::string& path) {
  return {role, path, output::IdentityOf(path)};
}

bool TakesStandardOutput(const RunFile& file, const output::FileIdentity& standard_output) {
  return file.path == "-" || (!file.identity.device && file.identity.SameFileAs(standard_output));
}

// What the command line asks for.
struct Arguments {
  enum class Action { kConvert, kHelp, kVersion, kWrong };
  Action action = Action::kWrong;
  const char* input_path = nullptr;
  const char* output_path = nullptr;
};

// A word that starts with "-" is an option, but "-" alone is standard output.
bool IsOption(std::string_view argument) { return argument.starts_with('-') && argument != "-"; }

Arguments ReadArguments(int argc, char** argv) {
  using Action = Arguments::Action;
  if (argc == 2) {
    const std::string_view option = argv[1];
    if (option == "-h" || option == "--help") {
      return {Action::kHelp};
    }
    return {option == "--version" ? Action::kVersion : Action::kWrong};
  }
  // "-" stands for standard output only: the input is always a named file.
  if (argc != 3 || std::string_view(argv[1]).starts_with('-') || IsOption(argv[2])) {
    return {Action::kWrong};
  }
  return {Action::kConvert, argv[1], argv[2]};
}

}  // namespace
}  // namespace t2mf

int main(int argc, char** argv) {
  std::vector<char*> rest;
  previews::PreviewFiles previews;
  previews::PreviewRequest preview_request;
  if (!previews::TakePreviewOptions(argc, argv, rest, previews, preview_request)) {
    std::fputs(t2mf::kUsage, stderr);
    return t2mf::kExitUsage;
  }
  const t2mf::Arguments arguments =
      t2mf::ReadArguments(static_cast<int>(rest.size()) - 1, rest.data());
  switch (arguments.action) {
    case t2mf::Arguments::Action::kConvert: {
      std::vector<t2mf::RunFile> inputs = {t2mf::FileOfRun("event text", arguments.input_path)};
      if (preview_request.sound) {
        inputs.push_back(t2mf::FileOfRun("SoundFont", preview_request.soundfont));
      }
      std::vector<t2mf::RunFile> outputs = {t2mf::FileOfRun("MIDI file", arguments.output_path)};
      if (!previews.roll.empty()) outputs.push_back(t2mf::FileOfRun("piano roll", previews.roll));
      if (!previews.wav.empty()) outputs.push_back(t2mf::FileOfRun("sound", previews.wav));
      const std::string clash = t2mf::Clash(inputs, outputs);
      if (!clash.empty()) {
        t2mf::PrintLine(STDERR_FILENO, "t2mf: " + clash);
        return t2mf::kExitUsage;
      }
      const output::FileIdentity standard_output = output::IdentityOf("-");
      bool summary_to_error = false;
      for (const t2mf::RunFile& file : outputs) {
        summary_to_error = summary_to_error || t2mf::TakesStandardOutput(file, standard_output);
      }
      output::InstallSignalCleanup();
      return previews::ConvertWithPreviews(
          preview_request, arguments.output_path, previews, [&](std::string& midi) {
            return t2mf::Convert(arguments.input_path, arguments.output_path, summary_to_error,
                                 midi);
          });
    }
    case t2mf::Arguments::Action::kHelp:
      std::fputs(t2mf::kUsage, stdout);
      return 0;
    case t2mf::Arguments::Action::kVersion:
      std::fputs(t2mf::kVersion, stdout);
      return 0;
    case t2mf::Arguments::Action::kWrong:
      break;
  }
  std::fputs(t2mf::kUsage, stderr);
  return t2mf::kExitUsage;
}
