// mus --html on the command line, outside the browser: the MIDI file is the
// same with a site as without, the site holds its own copy of every file a
// page links, and a toolkit or folder that cannot be used stops the run
// before any piece is converted.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "support/file_contents.h"
#include "support/program_run.h"
#include "support/scratch_directory.h"

namespace fs = std::filesystem;

namespace mus {
namespace {

using test_support::BuiltProgram;
using test_support::ProgramResult;
using test_support::ReadFile;
using test_support::RunProgram;
using test_support::ScratchDirectory;

std::vector<std::string> Names(const std::string& folder) {
  std::vector<std::string> names;
  for (const fs::directory_entry& entry : fs::directory_iterator(folder)) {
    names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

class SiteRunTest : public ::testing::Test {
 protected:
  SiteRunTest() { fs::copy(std::string(MUS_EXAMPLES_DIR) + "/MELDAK", dir_.Path("scores")); }

  ProgramResult Mus(std::vector<std::string> args, const std::string& verovio = "") const {
    args.insert(args.begin(), BuiltProgram("mus"));
    test_support::Environment environment = {{"MUS_SOUNDFONT", dir_.Path("no.sf2")}};
    if (!verovio.empty()) environment["MUS_VEROVIO"] = verovio;
    return RunProgram(args, "", environment);
  }

  std::vector<std::string> Example(const std::string& midi) const {
    return {dir_.Path("scores/TUNE.MUS"), dir_.Path("scores/BASS.MUS"), "-o", dir_.Path(midi)};
  }

  ScratchDirectory dir_;
};

TEST_F(SiteRunTest, TheMidiFileIsTheSameAndTheSiteHoldsItsFiles) {
  ProgramResult plain = Mus(Example("plain.mid"));
  ASSERT_EQ(plain.status, 0) << plain.err;
  std::vector<std::string> args = Example("song.mid");
  args.insert(args.end(), {"--html", dir_.Path("site/new"),  // made with its parents
                           "--title", "Morning & noon"});
  ProgramResult site = Mus(args);
  ASSERT_EQ(site.status, 0) << site.err;
  EXPECT_EQ(site.err, "");
  EXPECT_EQ(ReadFile(dir_.Path("song.mid")), ReadFile(dir_.Path("plain.mid")));
  EXPECT_EQ(ReadFile(dir_.Path("site/new/song.mid")), ReadFile(dir_.Path("plain.mid")));
  // The rows are named as the notation is.
  EXPECT_NE(ReadFile(dir_.Path("site/new/index.html")).find(">Morning &amp; noon<"),
            std::string::npos);
  // No SoundFont, so no sound: the page runs on a clock.
  EXPECT_EQ(Names(dir_.Path("site/new")),
            (std::vector<std::string>{"index.html", "mus-index.js", "mus-piece.js", "mus-site.css",
                                      "song.data.js", "song.html", "song.mid", "song.musicxml",
                                      "song.svg", "verovio-toolkit-wasm.js"}));
}

TEST_F(SiteRunTest, ADryRunNamesEachPageAndWritesNoSite) {
  std::vector<std::string> args = Example("song.mid");
  args.insert(args.end(), {"--html", dir_.Path("site"), "--dry-run"});
  ProgramResult dry = Mus(args);
  ASSERT_EQ(dry.status, 0) << dry.err;
  EXPECT_NE(dry.out.find(": would write " + dir_.Path("site/song.html") + "\n"), std::string::npos)
      << dry.out;
  EXPECT_FALSE(fs::exists(dir_.Path("site")));
}

TEST_F(SiteRunTest, AToolkitOrFolderThatCannotBeUsedStopsTheRunFirst) {
  std::vector<std::string> args = Example("song.mid");
  args.insert(args.end(), {"--html", dir_.Path("site")});
  ProgramResult missing = Mus(args, dir_.Path("nowhere.js"));
  EXPECT_EQ(missing.status, 1);
  EXPECT_EQ(missing.err,
            "mus: verovio's toolkit: MUS_VEROVIO names no file: " + dir_.Path("nowhere.js") + "\n");
  test_support::WriteFile(dir_.Path("taken"), "a file");
  args.back() = dir_.Path("taken");
  ProgramResult file = Mus(args);
  EXPECT_EQ(file.status, 1);
  EXPECT_EQ(file.err,
            "mus: " + dir_.Path("taken") + ": cannot create the folder: Not a directory\n");
  EXPECT_FALSE(fs::exists(dir_.Path("song.mid")));
}

}  // namespace
}  // namespace mus
