/*
 * Makes a uniquely named directory, resolves relative names below it and deletes the whole tree in
 * the destructor.
 */
#include "support/scratch_directory.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>

#include "support/file_contents.h"

namespace test_support {

namespace fs = std::filesystem;

ScratchDirectory::ScratchDirectory(std::string_view purpose) {
  const char* tmpdir = std::getenv("TMPDIR");
  std::string pattern = std::string(tmpdir != nullptr && *tmpdir != '\0' ? tmpdir : "/tmp") +
                        "/mus-" + std::string(purpose) + "-XXXXXX";
  // mkdtemp writes the chosen name over the X's in `pattern`, which is the real path only after
  // success.
  if (mkdtemp(pattern.data()) == nullptr) {
    throw std::runtime_error("cannot make a scratch directory " + pattern);
  }
  path_ = pattern;
}

ScratchDirectory::~ScratchDirectory() {
  // The error code keeps remove_all from throwing out of a destructor.
  std::error_code ignored;
  fs::remove_all(path_, ignored);
}

std::vector<std::string> ScratchDirectory::List() const {
  std::vector<std::string> names;
  std::error_code ignored;
  for (const fs::directory_entry& entry : fs::directory_iterator(path_, ignored)) {
    names.push_back(entry.path().filename().string());
  }
  // Directory iteration has no set order; sorting lets tests compare whole lists.
  std::sort(names.begin(), names.end());
  return names;
}

void ScratchDirectory::WriteFile(const std::string& relative, std::string_view bytes) const {
  const fs::path file = fs::path(path_) / relative;
  // For "a/b/c.txt" this makes a and a/b; directories already there are no error.
  fs::create_directories(file.parent_path());
  // The qualified name is needed, as the member hides the free function and would call itself.
  test_support::WriteFile(file.string(), bytes);
}

std::string ScratchDirectory::ReadFile(const std::string& relative) const {
  return test_support::ReadFile(Path(relative));
}

bool ScratchDirectory::Exists(const std::string& relative) const {
  return fs::exists(fs::path(path_) / relative);
}

void ScratchDirectory::MakeDirectory(const std::string& relative) const {
  fs::create_directories(fs::path(path_) / relative);
}

}  // namespace test_support
