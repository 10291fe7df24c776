#include "previews/preview_options.h"

#include <algorithm>
#include <cstdio>
#include <string_view>
#include <utility>

namespace previews {
namespace {

constexpr int kExitFailure = 1;

// Reads `--name FILE` or `--name=FILE` at argv[i] into `value`, moving i
// past it. Returns 1 when taken, 0 when argv[i] is another argument, -1
// when the value is missing.
int TakeValue(std::string_view name, int argc, char** argv, int& i, const char*& value) {
  const std::string_view argument = argv[i];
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
  value = argv[++i];
  return *value != '\0' ? 1 : -1;
}

}  // namespace

bool TakePreviewOptions(int argc, char** argv, std::vector<char*>& rest, PreviewFiles& files,
                        PreviewRequest& request) {
  const char* roll = nullptr;
  const char* wav = nullptr;
  const char* soundfont = nullptr;
  rest.assign(argv, argv + std::min(argc, 1));
  for (int i = 1; i < argc; ++i) {
    int taken = 0;
    for (auto [name, value] : {std::pair{"--roll", &roll}, std::pair{"--wav", &wav},
                               std::pair{"--soundfont", &soundfont}}) {
      if (taken == 0) {
        taken = TakeValue(name, argc, argv, i, *value);
      }
    }
    if (taken < 0) {
      return false;
    }
    if (taken == 0) {
      rest.push_back(argv[i]);
    }
  }
  rest.push_back(nullptr);
  files.roll = roll != nullptr ? roll : "";
  files.wav = wav != nullptr ? wav : "";
  request.sound = wav != nullptr;
  request.soundfont = ChooseSoundFont(soundfont);
  return true;
}

int ConvertWithPreviews(const PreviewRequest& request, const std::string& midi_path,
                        const PreviewFiles& files,
                        const std::function<int(std::string& midi)>& convert) {
  std::string midi;
  if (files.roll.empty() && files.wav.empty()) return convert(midi);
  Previews previews;
  const output::Status prepared = previews.Prepare(request);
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
  std::fprintf(stderr, "t2mf: %s\n", made.message().c_str());
  return kExitFailure;
}

}  // namespace previews
