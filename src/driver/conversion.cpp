#include "driver/conversion.h"

#include "eventtext/event_lines.h"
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

// One track after its settings: its score file from open to close.
void ConvertTrack(ConversionState& state, Console& console, OpenFiles& files) {
  std::string name = NameSlot(state, state.track_number);
  state.score_path = std::string(kWorkDirectory) + name + ".MUS";
  RecordFile& score = files.OpenRecordFile(OpenFiles::kScoreFile, state.score_path,
                                           RecordFile::Mode::kReadExisting);
  state.read_position = 1;
  state.header = ReadScoreHeader(score, state.read_position, state.current_line, console);
  if (state.track_number == 1) {
    WriteHeaderTrack(state.event_text, state.name_count, state.header.time_signature_text,
                     state.header.division_text);
  }
  state.note_unit = ComputeNoteUnit(state.header.division, state.tempo_multiplier);
  WriteVoicePreamble(state.event_text, state.track_number, name, state.settings.channel_text,
                     state.settings.program_text);
  state.running_time = 0;
  ApplyVolumeRule(state.settings);
  VoiceSettings voice{state.settings.channel_text, state.settings.octave_shift,
                      state.settings.track_volume};
  ConvertNoteLines(score, state.read_position, voice, state.note_unit.text, state.running_time,
                   state.carried, state.event_text, console);
  WriteTrackEnd(state.event_text, state.running_time);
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
  console.ShowText("Enter MIDI File Name <", false);
  console.ShowText(state.names[0], false);
  console.ShowText("> ", false);
  state.midi_name = console.AskText("");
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
  for (state.track_number = 1; state.track_number <= state.name_count;
       state.track_number = Store(state.track_number + 1.0L)) {
    AskTrackSettings(state.track_number, state.names, state.settings, console);
    ConvertTrack(state, console, files);
  }
  files.CloseAllFiles();
  state.event_text.file = nullptr;
  bool converted = RunConverter(state, console, run_command);
  console.Flush();
  return converted ? 0 : 1;
}

}  // namespace mus
