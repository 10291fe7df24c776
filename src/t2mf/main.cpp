// The t2mf command: converts an event text file into a Standard MIDI File,
// reporting one summary line on success and one message on failure.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "output/signal_cleanup.h"
#include "previews/preview_options.h"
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

void PrintLine(FILE* stream, const std::string& text) {
  std::fprintf(stream, "%s\n", text.c_str());
}

int FailAbout(std::string_view path, const std::string& what) {
  PrintLine(stderr, "t2mf: " + std::string(path) + ": " + what);
  return kExitFailure;
}

std::string AtLine(std::string_view path, const LineMessage& message) {
  return "t2mf: " + std::string(path) + ":" + std::to_string(message.line) + ": " + message.text;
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
int Convert(const char* input_path, const char* output_path, std::string& midi) {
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
    PrintLine(stderr, AtLine(input_path, converter.error()));
    return kExitFailure;
  }
  if (output.IsDirect()) {
    midi = output.direct_bytes();
  }
  // Warnings only once the file is in place: a failed run says one thing.
  for (const LineMessage& warning : converter.warnings()) {
    PrintLine(stderr, AtLine(input_path, warning));
  }
  // When the MIDI file itself goes to standard output, the summary keeps out of it.
  PrintLine(output.IsStandardOutput() ? stderr : stdout,
            FormatSummary(output_path, converter.summary(), converter.division()));
  return 0;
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
    case t2mf::Arguments::Action::kConvert:
      output::InstallSignalCleanup();
      return previews::ConvertWithPreviews(
          preview_request, arguments.output_path, previews, [&](std::string& midi) {
            return t2mf::Convert(arguments.input_path, arguments.output_path, midi);
          });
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
