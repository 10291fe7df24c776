/*
 * Loads the FluidSynth shared library for real, so the first test needs it installed, and checks
 * the message of a failed load.
 */
#include "previews/fluidsynth_library.h"

#include <gtest/gtest.h>

#include <string>

namespace previews {
namespace {

TEST(FluidSynthLibraryTest, LoadsDebiansLibrary) {
  FluidSynthLibrary library;
  std::string error;
  ASSERT_TRUE(library.Load(error)) << error;
  EXPECT_NE(library.synth_write_float, nullptr);
}

TEST(FluidSynthLibraryTest, AMissingLibraryNamesThePackageToInstall) {
  FluidSynthLibrary library("libfluidsynth-absent.so.3");
  std::string error;
  EXPECT_FALSE(library.Load(error));
  // The text in brackets is the dynamic loader's own, so this comparison depends on its wording.
  EXPECT_EQ(error,
            "cannot load FluidSynth (libfluidsynth-absent.so.3: cannot open shared object file: No "
            "such file or directory): install libfluidsynth3");
}

}  // namespace
}  // namespace previews
