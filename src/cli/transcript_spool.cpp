#include "cli/transcript_spool.h"

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "runtime/write_all.h"

namespace mus {

namespace {

// Memory a transcript may take before it goes to a file.
constexpr size_t kHeldInMemory = 1 << 20;
constexpr size_t kBlockSize = 1 << 16;

// An unnamed file in $TMPDIR or /tmp, gone with its descriptor: a run that
// is killed leaves nothing behind. -1 when none can be made.
int UnnamedTemporaryFile() {
  const char* directory = std::getenv("TMPDIR");
  if (directory == nullptr || *directory == '\0') directory = "/tmp";
  const int fd = open(directory, O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
  if (fd >= 0) return fd;
  std::string name = std::string(directory) + "/mus-transcript-XXXXXX";
  const int named = mkostemp(name.data(), O_CLOEXEC);
  if (named >= 0) unlink(name.c_str());
  return named;
}

}  // namespace

TranscriptSpool::TranscriptSpool() : ConsoleOutput(false, kBlockSize) {}

TranscriptSpool::~TranscriptSpool() {
  if (fd_ >= 0) close(fd_);
}

void TranscriptSpool::Send(std::string_view bytes) {
  held_.append(bytes);
  if (held_.size() >= kHeldInMemory && !in_memory_only_ && !Spill()) in_memory_only_ = true;
}

bool TranscriptSpool::Spill() {
  if (fd_ < 0) fd_ = UnnamedTemporaryFile();
  if (fd_ < 0 || WriteAll(fd_, held_) != 0) return false;
  spilled_ += static_cast<off_t>(held_.size());
  held_.clear();
  return true;
}

void TranscriptSpool::CopyTo(int fd) const {
  char block[kBlockSize];
  for (off_t at = 0; at < spilled_;) {
    const ssize_t n = pread(fd_, block, sizeof(block), at);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    if (WriteAll(fd, std::string_view(block, static_cast<size_t>(n))) != 0) return;
    at += n;
  }
  WriteAll(fd, held_);
}

}  // namespace mus
