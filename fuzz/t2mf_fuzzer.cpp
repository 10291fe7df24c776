// Fuzz target: t2mf's conversion of any event text, read line by line as the program does.
// Properties: every accepted text gives a structurally valid MIDI file with its division, and
// every line the fast channel-event scanner takes reads the same through the general parser.
#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz_check.h"
#include "memory_output.h"
#include "smf_check.h"
#include "t2mf/channel_event_scanner.h"
#include "t2mf/converter.h"
#include "t2mf/event_text_parser.h"
#include "t2mf/line_reader.h"

namespace {

// A file descriptor over memory that holds the input, so the line reader
// reads it through read() as it reads a real input file.
int InputDescriptor(std::string_view bytes) {
  static const int fd = memfd_create("t2mf-fuzz-input", MFD_CLOEXEC);
  mus_fuzz::Check(fd >= 0, "cannot make the input file");
  bool written = ftruncate(fd, 0) == 0 &&
                 pwrite(fd, bytes.data(), bytes.size(), 0) == static_cast<ssize_t>(bytes.size()) &&
                 lseek(fd, 0, SEEK_SET) == 0;
  mus_fuzz::Check(written, "cannot fill the input file");
  return fd;
}

// Feeds the whole lines at once and a last line without an LF after them,
// then ends the text, as the t2mf program does.
bool ConvertLines(int fd, t2mf::Converter& converter) {
  t2mf::LineReader lines(fd);
  std::string_view whole_lines;
  while (lines.NextLines(whole_lines)) {
    if (!converter.ReadLines(whole_lines)) return false;
  }
  std::string_view line;
  while (lines.Next(line)) {
    if (!converter.ReadLine(line)) return false;
  }
  mus_fuzz::Check(lines.error_number() == 0, "reading the input failed");
  return converter.Finish();
}

// The same, one line at a time.
bool ConvertLineByLine(int fd, t2mf::Converter& converter) {
  t2mf::LineReader lines(fd);
  std::string_view line;
  while (lines.Next(line)) {
    if (!converter.ReadLine(line)) return false;
  }
  mus_fuzz::Check(lines.error_number() == 0, "reading the input failed");
  return converter.Finish();
}

// Holds the scanner's reading of `line`, when it takes it, against the parser's.
void CheckScannerAgreesWithParser(std::string_view line) {
  uint32_t time = 0;
  t2mf::ChannelEvent event{};
  if (!t2mf::ScanChannelEventLine(line, time, event)) return;
  t2mf::ParsedLine parsed;
  std::string bytes, error;
  const bool parsed_ok = t2mf::ParseLine(line, parsed, bytes, error);
  mus_fuzz::Check(parsed_ok, "the parser refuses a line the scanner takes", error);
  mus_fuzz::Check(parsed.kind == t2mf::LineKind::kEvent && parsed.time == time,
                  "the parser reads another kind or time than the scanner");
  mus_fuzz::Check(bytes == event.view(), "the parser reads other bytes than the scanner");
}

// Every line of `text` through both readers of channel events, lines cut as
// the line reader cuts them.
void CheckEveryLine(std::string_view text) {
  t2mf::LineReader lines(InputDescriptor(text));
  std::string_view line;
  while (lines.Next(line)) CheckScannerAgreesWithParser(line);
}

// The division field of the MThd chunk at the front of `file`.
uint16_t HeaderDivision(std::string_view file) {
  return static_cast<uint16_t>((static_cast<uint8_t>(file[12]) << 8) |
                               static_cast<uint8_t>(file[13]));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  CheckEveryLine(text);
  mus_fuzz::MemoryOutput output;
  t2mf::Converter converter(output);
  const bool converted = ConvertLines(InputDescriptor(text), converter);
  mus_fuzz::MemoryOutput single_output;
  t2mf::Converter single(single_output);
  const bool single_converted = ConvertLineByLine(InputDescriptor(text), single);
  mus_fuzz::Check(converted == single_converted && converter.error().line == single.error().line &&
                      converter.error().text == single.error().text,
                  "whole lines and single lines end otherwise", converter.error().text);
  if (!converted) return 0;
  std::string file = output.File();
  mus_fuzz::Check(file == single_output.File(), "whole lines and single lines give other files");
  std::string problem = smf_check::FindProblem(file);
  mus_fuzz::Check(problem.empty(), "an accepted text gave a broken MIDI file", problem);
  mus_fuzz::Check(HeaderDivision(file) == converter.division(),
                  "the MIDI file's division differs from the header line's");
  return 0;
}
