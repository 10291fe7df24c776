/*
 * Splits a command line into preview options and the arguments left for the program, then runs a
 * conversion with its previews around it. TakePreviewOptions() gathers pointers into argv through
 * TakeValue(), copies the texts into the file and request structures, and leaves the checking of
 * type and gain to TakeSoundValues(). ConvertWithPreviews() works from those filled structures: it
 * prepares, converts and only then makes the previews, and the first step to fail decides the exit
 * status.
 */
#include "previews/preview_options.h"

#include <algorithm>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "previews/sound_program.h"

namespace previews {
namespace {

constexpr int kExitFailure = 1;
// A sound stopped by a signal: the handler has already ended the program
// with the signal's own status; this is for a sound program that stopped
// of its own accord.
constexpr int kExitInterrupted = 130;

// Reads `--name FILE` or `--name=FILE` at argv[i] into `value`, moving i
// past it. Returns 1 when taken, 0 when argv[i] is another argument, -1
// when the value is missing.
int TakeValue(std::string_view name, int argc, char** argv, int& i, const char*& value) {
  const std::string_view argument = argv[i];
  // The '=' must follow the name directly: --audio-type=mp3 also starts with --audio, but has '-'
  // at that place, so it is no value of --audio and stays free for its own entry.
  if (argument.starts_with(name) && argument.size() > name.size() && argument[name.size()] == '=') {
    value = argv[i] + name.size() + 1;
    return *value != '\0' ? 1 : -1;
  }
  if (argument != name) {
    return 0;
  }
  if (i + 1 >= argc) {
    return -1;
  }
  // The next word is taken whatever it looks like, so a value may begin with a dash, as in --audio
  // - for standard output.
  value = argv[++i];
  return *value != '\0' ? 1 : -1;
}

bool Refuse(const std::string& message) {
  std::fprintf(stderr, "t2mf: %s\n", message.c_str());
  return false;
}

// The sound file's type and the gain, checked.
bool TakeSoundValues(const char* audio_type, const char* gain, PreviewFiles& files,
                     PreviewRequest& request) {
  std::optional<SoundType> named;
  // An unknown type name is refused even when no sound file is asked for.
  if (audio_type != nullptr) {
    named = SoundTypeNamed(audio_type);
    if (!named) {
      return Refuse(std::string("option --audio-type: a sound type (") + kSoundTypeNames +
                    "), not '" + audio_type + "'");
    }
  }
  if (!files.wav.empty()) {
    const std::optional<SoundType> type = SoundTypeFor(files.wav, named);
    if (!type) {
      return Refuse("option --audio: " + files.wav + " ends in no sound type (" + kSoundTypeNames +
                    ")");
    }
    files.audio_type = *type;
  }
  if (gain != nullptr) {
    const std::optional<double> db = ReadGainDb(gain);
    if (!db) {
      return Refuse(std::string("option --gain: decibels from -60 to 60, not '") + gain + "'");
    }
    request.gain_db = *db;
  }
  return true;
}

}  // namespace

bool TakePreviewOptions(int argc, char** argv, std::vector<char*>& rest, PreviewFiles& files,
                        PreviewRequest& request) {
  const char* roll = nullptr;
  const char* audio = nullptr;
  const char* audio_type = nullptr;
  const char* gain = nullptr;
  const char* soundfont = nullptr;
  rest.assign(argv, argv + std::min(argc, 1));
  for (int i = 1; i < argc; ++i) {
    if (std::string_view(argv[i]) == "--play") {
      files.play = true;
      continue;
    }
    int taken = 0;
    for (auto [name, value] : {std::pair{"--roll", &roll}, std::pair{"--audio", &audio},
                               std::pair{"--wav", &audio}, std::pair{"--audio-type", &audio_type},
                               std::pair{"--gain", &gain}, std::pair{"--soundfont", &soundfont}}) {
      // After "--roll --gain", i already rests on --gain, which is the roll's value; without this
      // test the later --gain entry would take that same word as an option.
      if (taken == 0) {
        taken = TakeValue(name, argc, argv, i, *value);
      }
    }
    // Leaves before the closing null pointer is added, so rest is not a complete argument vector
    // after this failure.
    if (taken < 0) {
      return false;
    }
    if (taken == 0) {
      rest.push_back(argv[i]);
    }
  }
  rest.push_back(nullptr);
  files.roll = roll != nullptr ? roll : "";
  files.wav = audio != nullptr ? audio : "";
  request.sound = audio != nullptr || files.play;
  request.soundfont = ChooseSoundFont(soundfont);
  return TakeSoundValues(audio_type, gain, files, request);
}

int ConvertWithPreviews(const PreviewRequest& request, const std::string& midi_path,
                        const PreviewFiles& files,
                        const std::function<int(std::string& midi)>& convert) {
  std::string midi;
  if (files.roll.empty() && files.wav.empty() && !files.play) return convert(midi);
  Previews previews;
  const output::Status prepared = previews.Prepare(request, files.audio_type);
  if (!prepared.ok()) {
    std::fprintf(stderr, "t2mf: %s\n", prepared.message().c_str());
    return kExitFailure;
  }
  const int status = convert(midi);
  if (status != 0) {
    return status;
  }
  const output::Status made = midi.empty() ? previews.MakeFromFile(midi_path, files)
                                           : previews.Make(midi_path, midi, files);
  if (made.ok()) {
    return 0;
  }
  // An interruption is told from other failures by its message alone, so the sound's status has to
  // arrive here with nothing put before it, as Previews::Make() returns it.
  if (made.message() == Interrupted().message()) {
    return kExitInterrupted;
  }
  std::fprintf(stderr, "t2mf: %s\n", made.message().c_str());
  return kExitFailure;
}

}  // namespace previews
