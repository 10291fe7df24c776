/*
 * Creates a uniquely named directory under the system's temporary path when constructed and
 * deletes the whole tree when destroyed. The file helpers join each relative name to that path.
 */
#include "system/test_directory.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace mus {

TestDirectory::TestDirectory() {
  std::string pattern = (std::filesystem::temp_directory_path() / "mus-test-XXXXXX").string();
  // mkdtemp() replaces the six X's in place, so the real name can be copied from the pattern only
  // after this call.
  if (!mkdtemp(pattern.data())) std::abort();
  path_ = pattern;
}

TestDirectory::~TestDirectory() {
  std::error_code ignored;
  // Passing an error_code keeps a failed removal from throwing out of the destructor.
  std::filesystem::remove_all(path_, ignored);
}

void TestDirectory::WriteFile(const std::string& relative, const std::string& bytes) const {
  std::filesystem::path file = std::filesystem::path(path_) / relative;
  std::filesystem::create_directories(file.parent_path());
  std::ofstream(file, std::ios::binary) << bytes;
}

std::string TestDirectory::ReadFile(const std::string& relative) const {
  std::ifstream in(std::filesystem::path(path_) / relative, std::ios::binary);
  std::ostringstream bytes;
  // A file that can't be opened gives an empty string, just as an empty file does.
  bytes << in.rdbuf();
  return bytes.str();
}

bool TestDirectory::Exists(const std::string& relative) const {
  return std::filesystem::exists(std::filesystem::path(path_) / relative);
}

void TestDirectory::MakeDirectory(const std::string& relative) const {
  std::filesystem::create_directories(std::filesystem::path(path_) / relative);
}

}  // namespace mus
