/*
 * Measures sound files by running ffprobe and ffmpeg and picking values out of their text, and
 * waits for folder entries through inotify. The ffprobe fields come from standard output, the
 * loudness from standard error, where ffmpeg logs.
 */
#include "sound_check.h"

#include <poll.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <regex>
#include <sstream>
#include <vector>

#include "support/program_run.h"

namespace sound_test {

using test_support::ProgramResult;
using test_support::RunProgram;
using test_support::Which;

std::map<std::string, std::string> Probe(const std::string& path) {
  const ProgramResult result =
      RunProgram({Which("ffprobe"), "-v", "error", "-select_streams", "a:0", "-show_entries",
                  "stream=codec_name,sample_rate,channels,duration:format=format_name", "-of",
                  "default=noprint_wrappers=1", path});
  std::map<std::string, std::string> fields;
  std::stringstream lines(result.out);
  std::string line;
  while (std::getline(lines, line)) {
    const size_t equals = line.find('=');
    // Splits at the first '=', so a value may hold more of them; a line without one is skipped.
    if (equals != std::string::npos) fields[line.substr(0, equals)] = line.substr(equals + 1);
  }
  return fields;
}

Loudness MeasureLoudness(const std::string& path) {
  const ProgramResult result = RunProgram({Which("ffmpeg"), "-nostats", "-hide_banner", "-i", path,
                                           "-af", "ebur128=peak=true", "-f", "null", "-"});
  // The summary comes last: "I:  -16.0 LUFS" and, under "True peak:",
  // "Peak:  -1.2 dBFS".
  Loudness loudness;
  std::smatch match;
  // Starts at the last "Summary:" so that no earlier log line can match; without that word, substr
  // throws std::out_of_range.
  const std::string summary = result.err.substr(result.err.rfind("Summary:"));
  if (std::regex_search(summary, match, std::regex("I:\\s+(-?[0-9.]+) LUFS"))) {
    loudness.integrated_lufs = std::stod(match[1]);
  }
  // Silence reads as "-inf", which strtod turns into minus infinity. The capital P keeps the
  // heading "True peak:" from matching.
  if (std::regex_search(summary, match, std::regex("Peak:\\s+(-?[0-9.inf]+) dBFS"))) {
    loudness.true_peak_db = std::strtod(match[1].str().c_str(), nullptr);
  }
  return loudness;
}

bool AwaitEntry(const std::string& folder, const std::string& part, int limit_seconds) {
  const int watch = inotify_init1(IN_CLOEXEC);
  // The watch starts before the first look, so an entry arriving between the two still wakes poll.
  inotify_add_watch(watch, folder.c_str(), IN_CREATE | IN_MOVED_TO);
  const auto present = [&folder, &part] {
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
      if (entry.path().filename().string().find(part) != std::string::npos) return true;
    }
    return false;
  };
  const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(limit_seconds);
  bool found = present();
  while (!found && std::chrono::steady_clock::now() < limit) {
    pollfd ready{watch, POLLIN, 0};
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        limit - std::chrono::steady_clock::now());
    // The limit may pass after the loop's test, and a negative timeout would make poll wait
    // forever, hence the 0.
    if (poll(&ready, 1, static_cast<int>(std::max<long>(left.count(), 0))) > 0) {
      // Reading takes the events off the queue, or poll would keep returning at once; their
      // content is unused, since present() searches the folder itself.
      std::vector<char> events(4096);
      (void)read(watch, events.data(), events.size());
    }
    found = present();
  }
  close(watch);
  return found;
}

}  // namespace sound_test
