/*
 * Tries the support helpers on real processes and files: the program runner through /bin/sh and
 * /bin/sleep, the scratch directory on disk, and the address mask on a sample text.
 */
#include "support/program_run.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>

#include <filesystem>
#include <string>

#include "support/report_address.h"
#include "support/scratch_directory.h"

namespace test_support {
namespace {

TEST(ProgramRunTest, InputEnvironmentAndBothOutputsReachTheirPlaces) {
  // One variable for each way of merging: left alone, replaced and removed. The shell's
  // ${NAME-unset} gives "unset" only for a variable that does not exist, so one merely set to
  // nothing would fail the test.
  setenv("MUS_SUPPORT_KEPT", "kept", 1);
  setenv("MUS_SUPPORT_REPLACED", "old", 1);
  setenv("MUS_SUPPORT_REMOVED", "gone", 1);
  const ProgramResult result =
      RunProgram({"/bin/sh", "-c",
                  "read line; echo \"$line $MUS_SUPPORT_KEPT $MUS_SUPPORT_REPLACED "
                  "${MUS_SUPPORT_REMOVED-unset} $MUS_SUPPORT_ADDED\"; echo err >&2; exit 3"},
                 "typed\n",
                 {{"MUS_SUPPORT_REPLACED", "new"},
                  {"MUS_SUPPORT_REMOVED", ""},
                  {"MUS_SUPPORT_ADDED", "added"}});
  EXPECT_EQ(result.out, "typed kept new unset added\n");
  EXPECT_EQ(result.err, "err\n");
  EXPECT_EQ(result.status, 3);
  EXPECT_EQ(result.signal, 0);
}

TEST(ProgramRunTest, SignalEndIsToldApartFromAnExit) {
  // sleep writes nothing, so no pipe can fill before Wait(), and its 30 seconds leave ample time
  // for the signal to end it.
  StartedProgram program({"/bin/sleep", "30"});
  ASSERT_GT(program.pid(), 0);
  kill(program.pid(), SIGTERM);
  const ProgramResult result = program.Wait();
  EXPECT_EQ(result.status, -1);
  EXPECT_EQ(result.signal, SIGTERM);
  EXPECT_EQ(RunProgram({"/nonexistent/program"}).status, -1);
}

TEST(ScratchDirectoryTest, HoldsNestedFilesAndIsRemovedWithThem) {
  // Declared outside the block, so that the path can still be checked after the destructor has
  // run.
  std::string path;
  {
    ScratchDirectory dir("support");
    path = dir.path();
    dir.WriteFile("a/b/c.txt", "bytes");
    dir.MakeDirectory("d");
    EXPECT_EQ(dir.ReadFile("a/b/c.txt"), "bytes");
    // Only the top level is listed: "a" stands for the whole of a/b/c.txt.
    EXPECT_EQ(dir.List(), (std::vector<std::string>{"a", "d"}));
    EXPECT_THROW(dir.ReadFile("missing"), std::runtime_error);
  }
  EXPECT_FALSE(std::filesystem::exists(path));
}

TEST(ReportAddressTest, EveryAddressIsMaskedAndNothingElse) {
  // 12:34 has too few digits and stays, while the address after it on the same line is masked.
  EXPECT_EQ(MaskReportAddresses("Overflow in module MUS      at address 0A1F:00C3\n"
                                "at address 12:34 at address 00FF:FFFF"),
            "Overflow in module MUS      at address ####:####\n"
            "at address 12:34 at address ####:####");
}

}  // namespace
}  // namespace test_support
