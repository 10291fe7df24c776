// A temporary directory for tests, removed with everything in it at the end.
#pragma once

#include <string>

namespace mus {

class TestDirectory {
 public:
  TestDirectory();
  ~TestDirectory();
  const std::string& path() const { return path_; }
  // Writes a file (and the directories before it) below the directory.
  void WriteFile(const std::string& relative, const std::string& bytes) const;
  std::string ReadFile(const std::string& relative) const;
  bool Exists(const std::string& relative) const;
  void MakeDirectory(const std::string& relative) const;

 private:
  std::string path_;
};

}  // namespace mus
