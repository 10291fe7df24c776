/*
 * Checks SiteNames on repeated names, one of them equal to a suffix already handed out, and on
 * names that are unsafe, hidden or reserved.
 */
#include "cli/site_plan.h"

#include <gtest/gtest.h>

namespace mus {
namespace {

TEST(SiteNamesTest, SafeFileNamesUniqueInTheRun) {
  EXPECT_EQ(SiteNames({"a/TUNE.mid", "b/TUNE.mid", "c/TUNE.mid", "TUNE-2.mid"}),
            (std::vector<std::string>{"TUNE", "TUNE-2", "TUNE-3", "TUNE-2-2"}));
  EXPECT_EQ(
      SiteNames({"my song?.mid", "\xe9t\xe9.mid", "x/.mid", "index.mid", ".hidden.mid"}),
      (std::vector<std::string>{"my_song_", "_t_", "piece_.mid", "piece_index", "piece_.hidden"}));
}

}  // namespace
}  // namespace mus
