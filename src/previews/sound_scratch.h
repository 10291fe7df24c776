// A scratch file for a sound being made: the rendered samples kept between
// measuring and levelling, or an encoded file before it is copied to a
// target that cannot seek. It has no name (it is gone when closed, however
// the program ends) and lives in $TMPDIR or /tmp. Requires POSIX.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <string_view>

#include "output/status.h"

namespace previews {

class SoundScratch {
 public:
  SoundScratch() = default;
  ~SoundScratch();
  SoundScratch(const SoundScratch&) = delete;
  SoundScratch& operator=(const SoundScratch&) = delete;

  output::Status Open();
  // Writes `data` at `offset`, growing the file as needed.
  output::Status WriteAt(std::string_view data, off_t offset);
  // Reads up to `size` bytes at `offset` into `data`; `read` is how many
  // there were (fewer only at the end).
  output::Status ReadAt(char* data, size_t size, off_t offset, size_t& read) const;
  off_t size() const { return size_; }

 private:
  output::Status Failed(const char* what) const;

  int fd_ = -1;
  off_t size_ = 0;
};

}  // namespace previews
