#include "cli/transcript_spool.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "support/scoped_environment.h"
#include "support/scratch_directory.h"

namespace mus {
namespace {

using test_support::ScopedEnvironment;
using test_support::ScratchDirectory;

// How many of this process's descriptors are open on files in `directory`.
int OpenFilesIn(const std::string& directory) {
  int count = 0;
  for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
    std::error_code error;
    const std::string target = std::filesystem::read_symlink(entry.path(), error).string();
    if (!error && target.rfind(directory + "/", 0) == 0) ++count;
  }
  return count;
}

// Lines that differ, so that a lost or repeated block shows.
std::string Lines(size_t bytes) {
  std::string text;
  for (size_t line = 0; text.size() < bytes; ++line) text += "line " + std::to_string(line) + "\n";
  return text;
}

TEST(TranscriptSpoolTest, GivesBackEveryByteAndKeepsALongOneInAnUnnamedFile) {
  struct Case {
    size_t bytes;
    bool temporary_directory_exists;
    int files_while_held;
  } cases[] = {
      {100, true, 0},       // short: memory only
      {3 << 20, true, 1},   // long: a file, which has no name
      {3 << 20, false, 0},  // no place for a file: memory after all
  };
  for (const Case& c : cases) {
    ScratchDirectory temporary;
    ScratchDirectory out;
    const std::string directory = temporary.path() + (c.temporary_directory_exists ? "" : "/none");
    ScopedEnvironment tmpdir("TMPDIR", directory);
    const std::string text = Lines(c.bytes);
    TranscriptSpool spool;
    for (size_t at = 0; at < text.size(); at += 1000) spool.Write(text.substr(at, 1000));
    spool.Flush();
    EXPECT_EQ(OpenFilesIn(temporary.path()), c.files_while_held) << c.bytes;
    EXPECT_TRUE(temporary.List().empty());
    const int fd = open(out.Path("copy").c_str(), O_WRONLY | O_CREAT, 0600);
    ASSERT_GE(fd, 0);
    spool.CopyTo(fd);
    close(fd);
    EXPECT_TRUE(out.ReadFile("copy") == text) << c.bytes << " " << c.temporary_directory_exists;
  }
}

}  // namespace
}  // namespace mus
