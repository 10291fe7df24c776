/*
 * Compares VisitDirectoryNames with readdir on a directory too large for one buffer, then checks
 * that it stops at the taken name and reports a failed open.
 */
#include "system/directory_names.h"

#include <dirent.h>
#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <vector>

#include "support/scratch_directory.h"

namespace mus {
namespace {

using test_support::ScratchDirectory;

std::vector<std::string> NamesByReaddir(const std::string& directory) {
  std::vector<std::string> names;
  DIR* dir = opendir(directory.c_str());
  if (dir == nullptr) return names;
  while (dirent* entry = readdir(dir)) names.emplace_back(entry->d_name);
  closedir(dir);
  return names;
}

TEST(DirectoryNamesTest, GivesTheNamesInReaddirOrderAndStopsWhenTaken) {
  ScratchDirectory dir;
  // Long names, so that the entries take several reads of the buffer.
  for (int i = 0; i < 600; ++i) dir.WriteFile(std::to_string(i) + std::string(200, 'n'), "");
  // An entry takes over 200 bytes, so 600 of them exceed 100,000 bytes against a buffer of 32768.
  std::vector<std::string> names;
  ASSERT_EQ(VisitDirectoryNames(dir.path(),
                                [&](std::string_view name) {
                                  names.emplace_back(name);
                                  return false;
                                }),
            0);
  EXPECT_EQ(names, NamesByReaddir(dir.path()));
  // The 600 files with "." and ".."; this has to hold before names[500] is used below.
  ASSERT_EQ(names.size(), 602u);

  std::vector<std::string> until_taken;
  ASSERT_EQ(VisitDirectoryNames(dir.path(),
                                [&](std::string_view name) {
                                  until_taken.emplace_back(name);
                                  // This name lies beyond the first buffer, so taking it must end
                                  // the reads as well as the walk through one buffer.
                                  return name == names[500];
                                }),
            0);
  EXPECT_EQ(until_taken, std::vector<std::string>(names.begin(), names.begin() + 501));
}

TEST(DirectoryNamesTest, AFailedOpenGivesItsError) {
  ScratchDirectory dir;
  dir.WriteFile("FILE", "");
  int calls = 0;
  // It would take the first name, so a count of 0 shows that no name was handed over.
  auto count = [&](std::string_view) { return ++calls > 0; };
  EXPECT_EQ(VisitDirectoryNames(dir.path() + "/NONE", count), ENOENT);
  EXPECT_EQ(VisitDirectoryNames(dir.path() + "/FILE", count), ENOTDIR);
  EXPECT_EQ(calls, 0);
}

}  // namespace
}  // namespace mus
