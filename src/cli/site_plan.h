// What --html adds to a plan: each piece's name in the site (its MIDI
// file's name, made safe for a file name and unique in the run), its page,
// and,
// when no --wav is given but a sound can be rendered, a WAV file in the
// site's folder for each piece, so its page has something to play.
#pragma once

#include <string>
#include <vector>

#include "cli/cli_options.h"
#include "cli/job_plan.h"

namespace mus {

// The site's names of `midi_paths`, in order: each file name without its
// extension, bytes other than letters, digits, '-', '_' and '.' as '_',
// and a second, third ... of one name as NAME-2, NAME-3 ...
std::vector<std::string> SiteNames(const std::vector<std::string>& midi_paths);

// Sets site_name and page_path of every piece and, as above, its
// wav_path. A sound can be rendered when the SoundFont that --wav would use
// is a readable file and FluidSynth loads. Raises UsageError with -u or -n:
// the index lists every piece of the run, and a piece left as it was
// brings no row.
void PlanSite(const CommandLineOptions& options, std::vector<PiecePlan>& pieces);

}  // namespace mus
