// Where a transcript of --each waits for its turn on standard output: in
// memory while it is small, then in an unnamed temporary file, so that a long
// transcript costs no memory. Requires a writable $TMPDIR (else /tmp) only
// for a long one; without it, the transcript stays in memory.
#pragma once

#include <sys/types.h>

#include <string>
#include <string_view>

#include "console/console_output.h"

namespace mus {

class TranscriptSpool : public ConsoleOutput {
 public:
  TranscriptSpool();
  ~TranscriptSpool() override;

  // Whether any byte was written (and flushed).
  bool empty() const { return spilled_ == 0 && held_.empty(); }
  // Writes the whole transcript to `fd`, in the order it was written.
  // REQUIRES: Flush() was called after the last write.
  void CopyTo(int fd) const;

 private:
  void Send(std::string_view bytes) override;
  // Moves what memory holds into a new temporary file; false when none
  // can be made or written.
  bool Spill();

  std::string held_;             // the bytes after the first `spilled_`
  int fd_ = -1;                  // the temporary file, once there is one
  off_t spilled_ = 0;            // how many bytes the file holds
  bool in_memory_only_ = false;  // a temporary file failed: keep the rest here
};

}  // namespace mus
