/*
 * Runs FindToolkit() against a scratch folder that imitates a build tree and an installed prefix.
 * Each test puts files at chosen places and checks the path found or the whole message,
 * independent of the real program folder and MUS_VEROVIO.
 */
#include "pages/toolkit_location.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "support/file_contents.h"
#include "support/scratch_directory.h"

namespace pages {
namespace {

class ToolkitLocationTest : public ::testing::Test {
 protected:
  // The program folders must really exist: the build folder is recognized by comparing existing
  // folders, and "../share" resolves only through an existing prefix/bin.
  void SetUp() override {
    std::filesystem::create_directories(scratch_.path() + "/build/bin");
    std::filesystem::create_directories(scratch_.path() + "/prefix/bin");
    std::filesystem::create_directories(scratch_.path() + "/prefix/share/mus");
    places_ = {scratch_.path() + "/build/bin", scratch_.path() + "/source.js",
               "../share/mus/toolkit.js", scratch_.path() + "/installed.js"};
  }

  std::string Put(const std::string& name) {
    std::string path = scratch_.path() + "/" + name;
    test_support::WriteFile(path, "toolkit");
    return path;
  }

  test_support::ScratchDirectory scratch_;
  ToolkitPlaces places_;
};

// All candidates exist at once, so each result shows which place is preferred, not merely which is
// present.
TEST_F(ToolkitLocationTest, EachRunLooksWhereItsProgramLies) {
  const std::string source = Put("source.js");
  const std::string relative = Put("prefix/share/mus/toolkit.js");
  const std::string installed = Put("installed.js");
  std::string path;
  ASSERT_TRUE(FindToolkit(places_, scratch_.path() + "/build/bin", nullptr, path).ok());
  EXPECT_EQ(path, source);
  ASSERT_TRUE(FindToolkit(places_, scratch_.path() + "/prefix/bin", nullptr, path).ok());
  // The path found still contains "bin/..", so both sides are made canonical before comparing.
  EXPECT_EQ(std::filesystem::canonical(path), std::filesystem::canonical(relative));
  // This folder is neither the build folder nor beside a share folder, so the search falls through
  // to the installed path.
  ASSERT_TRUE(FindToolkit(places_, scratch_.path(), nullptr, path).ok());
  EXPECT_EQ(path, installed);
  ASSERT_TRUE(FindToolkit(places_, scratch_.path(), source.c_str(), path).ok());
  EXPECT_EQ(path, source);  // the variable before anything else
}

TEST_F(ToolkitLocationTest, AMissingToolkitSaysWhereAndWhatToDo) {
  std::string path;
  // Nothing has been put in place yet, and the message names the source tree's path only.
  output::Status missing = FindToolkit(places_, scratch_.path() + "/build/bin", nullptr, path);
  EXPECT_EQ(missing.message(), "verovio's toolkit is not at " + scratch_.path() +
                                   "/source.js: run scripts/install-deps, or set MUS_VEROVIO to "
                                   "verovio-toolkit-wasm.js");
  // With an installed toolkit present, the failure below shows that a wrong variable does not fall
  // back to it.
  Put("installed.js");
  const std::string nowhere = scratch_.path() + "/nowhere.js";
  output::Status unset = FindToolkit(places_, scratch_.path(), nowhere.c_str(), path);
  EXPECT_EQ(unset.message(), "verovio's toolkit: MUS_VEROVIO names no file: " + nowhere);
}

}  // namespace
}  // namespace pages
