// A directory of its own for one test or one fuzz target, removed with
// everything in it at the end; requires a writable $TMPDIR (or /tmp).
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace test_support {

class ScratchDirectory {
 public:
  // Made as $TMPDIR/mus-<purpose>-XXXXXX; throws std::runtime_error when it cannot be.
  explicit ScratchDirectory(std::string_view purpose = "test");
  ~ScratchDirectory();
  ScratchDirectory(const ScratchDirectory&) = delete;
  ScratchDirectory& operator=(const ScratchDirectory&) = delete;

  const std::string& path() const { return path_; }
  // The path of `relative` inside the directory.
  std::string Path(const std::string& relative) const { return path_ + "/" + relative; }
  // The names of the entries at the top of the directory, sorted.
  std::vector<std::string> List() const;

  // Writes a file below the directory, with the directories before it.
  void WriteFile(const std::string& relative, std::string_view bytes) const;
  // The file's contents; throws when it cannot be read (see Exists()).
  std::string ReadFile(const std::string& relative) const;
  bool Exists(const std::string& relative) const;
  void MakeDirectory(const std::string& relative) const;

 private:
  std::string path_;
};

}  // namespace test_support
