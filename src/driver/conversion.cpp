#include "driver/conversion.h"

#include <cstdint>

#include "driver/track_conversion.h"
#include "driver/track_questions.h"
#include "runtime/number.h"

namespace mus {

namespace {

std::string NameSlot(const ConversionState& state, float slot) {
  return state.names[ToWholeNumber16(slot) - 1];
}

void AskScoreNames(ConversionState& state, Console& console) {
  for (int n = 1;; ++n) {
    console.ShowText("Enter File Name #", false);
    console.ShowNumber(static_cast<float>(n), false);
    std::string answer = console.AskText("");
    state.names[n - 1] = answer;
    // After the last name slot the list ends as if the next answer were blank.
    if (answer.empty() || n == kMostNames) {
      state.name_count = static_cast<float>(answer.empty() ? n - 1 : n);
      return;
    }
  }
}

// A track's echo is about seven times its score's bytes, its event lines
// about five times: buffers planned for them let a small score touch few
// fresh pages and a large one write in 64 KiB pieces.
constexpr int64_t kEchoBytesPerScoreByte = 7;
constexpr int64_t kEventBytesPerScoreByte = 5;

void PlanTrackBuffers(int64_t score_bytes, RecordFile& event_text, Console& console) {
  event_text.PlanBuffer(score_bytes * kEventBytesPerScoreByte);
  console.output().PlanBuffer(score_bytes * kEchoBytesPerScoreByte);
}

// One track after its settings: its score file from open to close.
void ConvertTrack(ConversionState& state, TrackConverter& tracks, OpenFiles& files,
                  Console& console) {
  TrackJob job;
  job.track_number = state.track_number;
  job.track_count = state.name_count;
  job.name = NameSlot(state, state.track_number);
  job.score_path = std::string(kWorkDirectory) + job.name + ".MUS";
  job.tempo_multiplier = state.tempo_multiplier;
  RecordFile& score =
      files.OpenRecordFile(OpenFiles::kScoreFile, job.score_path, RecordFile::Mode::kReadExisting);
  PlanTrackBuffers(score.SizeAtOpen(), *state.event_text.file, console);
  tracks.ConvertTrack(job, score, state.settings);
  files.CloseFile(OpenFiles::kScoreFile);
}

// Runs the converter on the finished files; false when it did not succeed.
bool RunConverter(const ConversionState& state, Console& console,
                  const CommandRunner& run_command) {
  std::string command =
      std::string(kConverterCommand) + state.event_text_path + " " + state.midi_path;
  CommandResult result = run_command(command);
  if (result == CommandResult::kProgramNotFound) {
    console.ShowText("Bad command or file name", true);
  }
  return result == CommandResult::kSucceeded;
}

}  // namespace

void RunOpeningDialogue(ConversionState& state, Console& console) {
  console.ClearScreen();
  console.ShowText("ENTER .MUS FILE NAMES ONLY TO CONVERT TO MIDI.", true);
  console.ShowText("ENTER BLANK LINE WHEN ALL TO COMBINE ARE FINISHED.", true);
  AskScoreNames(state, console);
  console.ShowText("", true);
  console.ShowText("", true);
  state.midi_name = console.AskWithDefault("Enter MIDI File Name <", state.names[0]);
  state.tempo_multiplier = console.AskNumber("Enter TEMPO multiplier <1> ");
  if (state.tempo_multiplier == 0) state.tempo_multiplier = 1;
  if (state.midi_name.empty()) state.midi_name = state.names[0];
  state.midi_path = std::string(kWorkDirectory) + state.midi_name + ".MID";
  state.event_text_path = std::string(kWorkDirectory) + state.midi_name + ".TXT";
}

int RunConversion(ConversionState& state, Console& console, OpenFiles& files,
                  const CommandRunner& run_command) {
  RunOpeningDialogue(state, console);
  state.event_text.file = &files.OpenRecordFile(OpenFiles::kEventTextFile, state.event_text_path,
                                                RecordFile::Mode::kWriteEmpty);
  state.event_text.write_position = 1;
  state.settings = TrackSettings();
  TrackConverter tracks(state.carried, state.event_text, console);
  for (state.track_number = 1; state.track_number <= state.name_count;
       state.track_number = Store(state.track_number + 1.0L)) {
    AskTrackSettings(state.track_number, state.names, state.settings, console);
    ConvertTrack(state, tracks, files, console);
  }
  files.CloseAllFiles();
  state.event_text.file = nullptr;
  bool converted = RunConverter(state, console, run_command);
  console.Flush();
  return converted ? 0 : 1;
}

}  // namespace mus
