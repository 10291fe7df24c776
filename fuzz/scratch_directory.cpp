/*
 * Makes scratch directories for a fuzzing process and puts files in them. Each new directory goes
 * into one process-wide list, whose destructor deletes them at normal exit. A failed creation or
 * write ends in Check(), whose abort skips that destructor, so the directories then stay on disk.
 */
#include "scratch_directory.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "fuzz_check.h"

namespace mus_fuzz {

namespace {

// Removes the directories made by this process when it exits normally.
class ScratchDirectories {
 public:
  ~ScratchDirectories() {
    for (const std::string& path : paths_) {
      // The error code overload keeps a failed removal from throwing out of the destructor.
      std::error_code ignored;
      std::filesystem::remove_all(path, ignored);
    }
  }
  void Add(std::string path) { paths_.push_back(std::move(path)); }

 private:
  std::vector<std::string> paths_;
};

ScratchDirectories& MadeDirectories() {
  static ScratchDirectories directories;
  return directories;
}

}  // namespace

std::string MakeScratchDirectory(std::string_view purpose) {
  const char* tmpdir = std::getenv("TMPDIR");
  std::string pattern = std::string(tmpdir && *tmpdir ? tmpdir : "/tmp") + "/mus-fuzz-" +
                        std::string(purpose) + "-XXXXXX";
  // mkdtemp() replaces the XXXXXX in place, so from here on `pattern` holds the real path.
  Check(mkdtemp(pattern.data()) != nullptr, "cannot make a scratch directory", pattern);
  MadeDirectories().Add(pattern);
  return pattern;
}

void MakeDirectory(const std::string& path) {
  std::error_code error;
  // A directory that already exists is no error; a missing parent is.
  std::filesystem::create_directory(path, error);
  Check(!error, "cannot make a directory", path);
}

void WriteWholeFile(const std::string& path, std::string_view bytes) {
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  // Closing flushes the buffer, so the check below also sees a write that fails only then.
  file.close();
  Check(file.good(), "cannot write a file", path);
}

std::string ReadWholeFile(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

bool FileExists(const std::string& path) { return std::filesystem::exists(path); }

}  // namespace mus_fuzz
