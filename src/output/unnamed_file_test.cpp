#include "output/unnamed_file.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "support/scratch_directory.h"

namespace output {
namespace {

using test_support::ScratchDirectory;

// The file gets the name with the bytes written to it; a name that is taken
// is left as it was.
TEST(UnnamedFileTest, GetsAFreeNameAndLeavesATakenOne) {
  ScratchDirectory scratch;
  const std::string taken = scratch.path() + "/taken";
  scratch.WriteFile("taken", "old");
  const int fd = open(scratch.path().c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0644);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(write(fd, "new", 3), 3);

  errno = 0;
  EXPECT_EQ(LinkUnnamedFile(fd, taken.c_str()), -1);
  EXPECT_EQ(errno, EEXIST);
  const std::string free_name = scratch.path() + "/free";
  EXPECT_EQ(LinkUnnamedFile(fd, free_name.c_str()), 0);
  close(fd);
  EXPECT_EQ(scratch.ReadFile("taken"), "old");
  EXPECT_EQ(scratch.ReadFile("free"), "new");
}

}  // namespace
}  // namespace output
