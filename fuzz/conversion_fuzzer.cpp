// Fuzz target: one whole conversion of a score file made of the input bytes, fixed answers.
// Properties: only the program's own failure messages; an event text of CR LF lines only.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "console/console.h"
#include "console/console_output.h"
#include "driver/conversion.h"
#include "driver/conversion_state.h"
#include "fuzz_check.h"
#include "runtime/run_time_error.h"
#include "support/file_contents.h"
#include "support/scratch_directory.h"
#include "system/open_files.h"

namespace {

// The messages that may end a run; any other failure is a fault.
constexpr std::string_view kRunMessages[] = {
    "Overflow",          "Division by zero",    "Illegal function call",
    "Type mismatch",     "Out of string space", "Bad file name",
    "Path not found",    "File not found",      "Path/File access error",
    "Permission denied", "Disk full",           "Device I/O error",
    "Too many files",    "Input past end",
};

// Tempo multiplier answers, picked by bits 0-2 of the first input byte.
constexpr std::string_view kTempoAnswers[] = {"", "2", "0.5", "0.75", "1.5", "3", "-1", "1E30"};
// Octave shift answers (bits 4-5) and track volume answers (bits 6-7).
constexpr std::string_view kOctaveAnswers[] = {"", "1", "-1", "-9"};
constexpr std::string_view kVolumeAnswers[] = {"", "0", "50", "127"};
// Bit 3 of the first input byte: the score is named twice, as two tracks.
constexpr uint8_t kTwoTracksBit = 0x08;

constexpr std::string_view kScoreName = "FUZZ";

// Hands out a fixed list of answers, each echoed at the cursor as piped
// answers are, and "Input past end" once they are used up.
class FixedAnswers : public mus::AnswerSource {
 public:
  explicit FixedAnswers(std::vector<std::string> answers) : answers_(std::move(answers)) {}

  std::string ReadAnswer(mus::Console& console) override {
    if (next_ == answers_.size()) throw mus::RunTimeError("Input past end");
    const std::string& answer = answers_[next_++];
    console.WriteWrapped(answer);
    return answer;
  }

 private:
  std::vector<std::string> answers_;
  size_t next_ = 0;
};

// The whole dialogue of one run: the score names, the empty answer that
// ends them, the MIDI name, the tempo and four settings for every track.
std::vector<std::string> ChooseAnswers(uint8_t choice) {
  int tracks = (choice & kTwoTracksBit) != 0 ? 2 : 1;
  std::vector<std::string> answers(tracks, std::string(kScoreName));
  answers.push_back("");
  answers.push_back("");
  answers.emplace_back(kTempoAnswers[choice & 0x07]);
  for (int track = 0; track < tracks; ++track) {
    answers.push_back("");
    answers.push_back("");
    answers.emplace_back(kOctaveAnswers[(choice >> 4) & 0x03]);
    answers.emplace_back(kVolumeAnswers[(choice >> 6) & 0x03]);
  }
  return answers;
}

// Drive C: of the process, with the work directory the driver uses.
struct Drive {
  Drive() { root.MakeDirectory("MELDAK"); }
  test_support::ScratchDirectory root{"fuzz-conversion"};
  std::string score_path = root.Path("MELDAK/" + std::string(kScoreName) + ".MUS");
  std::string event_text_path = root.Path("MELDAK/" + std::string(kScoreName) + ".TXT");
};

const Drive& FuzzDrive() {
  static const Drive drive;
  return drive;
}

bool IsRunMessage(std::string_view message) {
  for (std::string_view known : kRunMessages) {
    if (message == known) return true;
  }
  return false;
}

// True when every CR is followed by LF, every LF follows a CR, and the text
// is empty or ends with CR LF.
bool HasOnlyCrLfLines(std::string_view text) {
  for (size_t i = 0; i < text.size(); ++i) {
    bool lone_cr = text[i] == '\r' && (i + 1 == text.size() || text[i + 1] != '\n');
    bool lone_lf = text[i] == '\n' && (i == 0 || text[i - 1] != '\r');
    if (lone_cr || lone_lf) return false;
  }
  return text.empty() || text.ends_with("\r\n");
}

// Runs the conversion; the failure message, or nothing for a finished run.
std::optional<std::string> Convert(uint8_t choice, const Drive& drive) {
  mus::StringOutput output;
  FixedAnswers answers(ChooseAnswers(choice));
  mus::Console console(output, answers);
  mus::OpenFiles files([&drive](char letter) -> std::optional<std::string> {
    if (letter == 'C') return drive.root.path();
    return std::nullopt;
  });
  mus::ConversionState state;
  try {
    int status = mus::RunConversion(
        state, console, files, [](std::string_view) { return mus::CommandResult::kSucceeded; });
    mus_fuzz::Check(status == 0, "a run whose converter succeeded did not end with status 0");
    return std::nullopt;
  } catch (const mus::RunTimeError& error) {
    files.CloseAllQuietly();
    return error.message();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const Drive& drive = FuzzDrive();
  std::string_view score(reinterpret_cast<const char*>(data), size);
  test_support::WriteFile(drive.score_path, score);
  std::remove(drive.event_text_path.c_str());

  std::optional<std::string> failure = Convert(size > 0 ? data[0] : 0, drive);
  if (failure) {
    mus_fuzz::Check(IsRunMessage(*failure), "a run ended with an unknown message", *failure);
  }
  if (!std::filesystem::exists(drive.event_text_path)) {
    mus_fuzz::Check(failure.has_value(), "a finished run left no event text file");
    return 0;
  }
  std::string event_text = test_support::ReadFile(drive.event_text_path);
  mus_fuzz::Check(HasOnlyCrLfLines(event_text), "the event text has a line not ending in CR LF",
                  event_text);
  return 0;
}
