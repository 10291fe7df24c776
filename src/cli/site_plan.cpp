/*
 * Gives each piece its place in the site's folder. PlanSite refuses -u and -n first, then has
 * SiteNames turn the MIDI paths into distinct names in plan order, and builds the page path, and
 * when a sound can be rendered the WAV path, from the name of the same index.
 */
#include "cli/site_plan.h"

#include <unistd.h>

#include <filesystem>
#include <set>

#include "previews/sound_program.h"

namespace mus {

namespace {

namespace fs = std::filesystem;

std::string SafeName(const std::string& midi_path) {
  std::string name = fs::path(midi_path).stem().string();
  for (char& c : name) {
    // Bytes past ASCII fail every range, so a letter of two bytes in UTF-8 becomes two
    // underscores.
    const bool kept = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                      c == '-' || c == '_' || c == '.';
    if (!kept) c = '_';
  }
  // "index" is the site's own page; a leading dot would hide the files.
  if (name.empty() || name == "index" || name.front() == '.') name = "piece_" + name;
  return name;
}

bool CanRenderSound(const CommandLineOptions& options) {
  const std::string soundfont = ChosenSoundFont(options);
  // The cheap file test comes first, so a missing SoundFont settles the answer before CheckSound
  // is asked.
  if (access(soundfont.c_str(), R_OK) != 0) return false;
  previews::SoundJob job;
  job.soundfont = soundfont;
  return previews::CheckSound(job).ok();
}

}  // namespace

std::vector<std::string> SiteNames(const std::vector<std::string>& midi_paths) {
  std::vector<std::string> names;
  std::set<std::string> taken;
  for (const std::string& path : midi_paths) {
    const std::string base = SafeName(path);
    std::string name = base;
    // Suffixed names are claimed in the same set as plain ones: after TUNE, TUNE and TUNE-2 the
    // third finds its name taken and becomes TUNE-2-2.
    for (int count = 2; !taken.insert(name).second; ++count) {
      name = base + "-" + std::to_string(count);
    }
    names.push_back(name);
  }
  return names;
}

void PlanSite(const CommandLineOptions& options, std::vector<PiecePlan>& pieces) {
  if (options.update || options.no_clobber) {
    throw UsageError(
        std::string("option --html lists every piece of the run; it cannot be used with ") +
        (options.update ? "-u" : "-n"));
  }
  std::vector<std::string> midi_paths;
  midi_paths.reserve(pieces.size());
  for (const PiecePlan& piece : pieces) midi_paths.push_back(piece.midi_path);
  const std::vector<std::string> names = SiteNames(midi_paths);
  // With --wav given, nothing is probed and each wav_path stays as planned.
  const bool render = options.wav.empty() && CanRenderSound(options);
  for (size_t i = 0; i < pieces.size(); ++i) {
    pieces[i].site_name = names[i];
    pieces[i].page_path = (fs::path(options.html) / (names[i] + ".html")).string();
    if (render) pieces[i].wav_path = (fs::path(options.html) / (names[i] + ".wav")).string();
  }
}

}  // namespace mus
