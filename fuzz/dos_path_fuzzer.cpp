// Fuzz target: the DOS file-name rules and the host mapping, over a small mixed-case tree.
// Properties: only "Bad file name" or "Path not found" fail; no path leaves its drive.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "fuzz_check.h"
#include "runtime/run_time_error.h"
#include "support/scratch_directory.h"
#include "system/dos_path.h"

namespace {

constexpr size_t kLongestStandardPath = 129;

// Host directories for drives C: and D:; no other drive exists. Drive C:
// holds the work directory with files of several letter cases, a nested
// directory, and a plain file where a directory could be expected.
struct Drives {
  Drives() {
    c.WriteFile("MELDAK/SONG.MUS", "1       120\r\nEND\r\n");
    c.WriteFile("MELDAK/Tune.mus", "");
    c.WriteFile("MELDAK/tune.MUS", "");
    c.WriteFile("MELDAK/SONG.TXT", "");
    c.WriteFile("Mixed/sub.dir/Deep.Txt", "");
    c.MakeDirectory("LongDirectoryName");
    c.WriteFile("plain", "");
    d.WriteFile("Data/x.y", "");
  }
  test_support::ScratchDirectory c{"fuzz-dos-path-c"};
  test_support::ScratchDirectory d{"fuzz-dos-path-d"};
};

const Drives& FuzzDrives() {
  static const Drives drives;
  return drives;
}

std::optional<std::string> DriveRoot(char drive) {
  if (drive == 'C') return FuzzDrives().c.path();
  if (drive == 'D') return FuzzDrives().d.path();
  return std::nullopt;
}

bool IsAllowedFailure(const mus::RunTimeError& error) {
  return error.message() == "Bad file name" || error.message() == "Path not found";
}

std::optional<mus::DosPath> Parse(std::string_view text) {
  try {
    return mus::ParseDosPath(text);
  } catch (const mus::RunTimeError& error) {
    mus_fuzz::Check(IsAllowedFailure(error), "a parse failed with an unknown message",
                    error.message());
    return std::nullopt;
  }
}

std::optional<std::string> Map(const mus::DosPath& path) {
  try {
    return mus::MapToHostPath(path, DriveRoot);
  } catch (const mus::RunTimeError& error) {
    mus_fuzz::Check(IsAllowedFailure(error), "a mapping failed with an unknown message",
                    error.message());
    return std::nullopt;
  }
}

// The standard form obeys the length limit and parses to itself.
void CheckStandardForm(const mus::DosPath& path) {
  std::string text = path.Text();
  mus_fuzz::Check(text.size() <= kLongestStandardPath, "an accepted path is too long", text);
  std::optional<mus::DosPath> again = Parse(text);
  mus_fuzz::Check(again.has_value(), "a standard form was refused", text);
  bool same = again->drive == path.drive && again->components == path.components;
  mus_fuzz::Check(same, "a standard form parsed to another path", text + " -> " + again->Text());
}

// The host path, normalised, is the drive's root or lies below it.
void CheckInsideDrive(const std::string& host, char drive) {
  std::string root = std::filesystem::path(*DriveRoot(drive)).lexically_normal().string();
  std::string normal = std::filesystem::path(host).lexically_normal().string();
  bool inside = normal == root || normal.starts_with(root + "/");
  mus_fuzz::Check(inside, "a path maps outside its drive", host);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  std::optional<mus::DosPath> path = Parse(text);
  if (!path) return 0;
  CheckStandardForm(*path);
  if (std::optional<std::string> host = Map(*path)) CheckInsideDrive(*host, path->drive);
  return 0;
}
