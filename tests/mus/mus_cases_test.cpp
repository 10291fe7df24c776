// Every folder under cases/ is one run of mus: `answers` piped in, `drive/`
// copied to drive C:, and `expected/` holding the transcript, the exit
// status, the recorded converter command and every file the drive must hold
// afterwards, byte for byte. MUS_UPDATE_GOLDEN=1 rewrites `expected/`.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "support/file_contents.h"
#include "support/program_run.h"
#include "support/report_address.h"
#include "support/scratch_directory.h"

namespace fs = std::filesystem;

namespace mus {
namespace {

using test_support::BuiltProgram;
using test_support::MaskReportAddresses;
using test_support::ProgramResult;
using test_support::RunProgram;
using test_support::ScratchDirectory;

// The qualified name matters: a plain ReadFile here would turn the string back into a path and
// call itself for ever.
std::string ReadFile(const fs::path& path) { return test_support::ReadFile(path.string()); }

// Names such as "drive/SUB/X" need their folders made first.
void WriteFile(const fs::path& path, const std::string& bytes) {
  fs::create_directories(path.parent_path());
  test_support::WriteFile(path.string(), bytes);
}

// Every entry of the folder becomes a test, so a new case needs no change here.
std::vector<std::string> CaseNames() {
  std::vector<std::string> names;
  for (const fs::directory_entry& entry : fs::directory_iterator(MUS_CASES_DIR)) {
    names.push_back(entry.path().filename().string());
  }
  // A directory is listed in no fixed order; sorting keeps the order of the tests the same
  // everywhere.
  std::sort(names.begin(), names.end());
  return names;
}

class MusCaseTest : public ::testing::TestWithParam<std::string> {};

TEST_P(MusCaseTest, MatchesGolden) {
  fs::path case_dir = fs::path(MUS_CASES_DIR) / GetParam();
  ScratchDirectory drive;
  // A case without `drive/` starts on an empty drive.
  if (fs::exists(case_dir / "drive")) {
    fs::copy(case_dir / "drive", drive.path(), fs::copy_options::recursive);
  }
  // The recorder stands beside the drive, not on it, so it is not taken for a file that mus made:
  // for a drive /tmp/ab it is /tmp/ab-comspec, and its log /tmp/ab-comspec.log.
  fs::path recorder = fs::path(drive.path()).parent_path() /
                      (fs::path(drive.path()).filename().string() + "-comspec");
  // Run in place of the command interpreter, the script writes each argument on a line of its own.
  // A second call would replace the log of the first.
  WriteFile(recorder,
            "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > \"$MUS_RECORD\"\n");
  chmod(recorder.c_str(), 0755);
  fs::path record = recorder.string() + ".log";
  ProgramResult run = RunProgram({BuiltProgram("mus")}, ReadFile(case_dir / "answers"),
                                 {{"MUS_DRIVE_C", drive.path()},
                                  {"COMSPEC", recorder.string()},
                                  {"MUS_RECORD", record.string()}});
  // The keys are paths below `expected/`, so the same map serves for comparing and for rewriting.
  std::map<std::string, std::string> actual = {
      {"transcript", MaskReportAddresses(run.out)},
      {"status", std::to_string(run.status) + "\n"},
  };
  // No log means that no command was run, and then there is no "command" entry.
  if (fs::exists(record)) actual["command"] = ReadFile(record);
  for (const fs::directory_entry& entry : fs::recursive_directory_iterator(drive.path())) {
    if (entry.is_regular_file()) {
      fs::path relative = fs::relative(entry.path(), drive.path());
      // Files that the case itself put on the drive are left out; what remains is what the run
      // added.
      if (!fs::exists(case_dir / "drive" / relative)) {
        actual["drive/" + relative.string()] = ReadFile(entry.path());
      }
    }
  }
  // Both lie outside the scratch directory, so they are removed by hand.
  fs::remove(recorder);
  fs::remove(record);
  fs::path expected_dir = case_dir / "expected";
  if (std::getenv("MUS_UPDATE_GOLDEN")) {
    // Clearing the folder first drops files that the run no longer makes. The comparison below
    // then reads back what was just written.
    fs::remove_all(expected_dir);
    for (const auto& [name, bytes] : actual) WriteFile(expected_dir / name, bytes);
  }
  std::map<std::string, std::string> expected;
  // The iterator throws if `expected/` is not there, so a new case is first run with
  // MUS_UPDATE_GOLDEN set.
  for (const fs::directory_entry& entry : fs::recursive_directory_iterator(expected_dir)) {
    if (entry.is_regular_file()) {
      expected[fs::relative(entry.path(), expected_dir).string()] = ReadFile(entry.path());
    }
  }
  // Standard error has no golden file: it must be empty in every case.
  EXPECT_EQ(run.err, "");
  for (const auto& [name, bytes] : expected) {
    EXPECT_EQ(actual[name], bytes) << GetParam() << ": " << name;
  }
  // The loop above visits expected names only; this one finds files that nobody expected.
  for (const auto& [name, bytes] : actual) {
    EXPECT_TRUE(expected.count(name)) << GetParam() << ": unexpected " << name;
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, MusCaseTest, ::testing::ValuesIn(CaseNames()),
                         [](const ::testing::TestParamInfo<std::string>& info) {
                           // GoogleTest takes only letters, digits and underscores in a test name,
                           // so "a-b" becomes "a_b". Two folders that end up with the same name
                           // are refused.
                           std::string name = info.param;
                           for (char& c : name)
                             if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
                           return name;
                         });

}  // namespace
}  // namespace mus
