/*
 * Keeps bytes in one temporary file that is addressed by offset and has no name left in the folder
 * once opened. Open() must succeed before WriteAt() or ReadAt(), which both carry on after short
 * transfers and signals, and the destructor closes the descriptor.
 */
#include "previews/sound_scratch.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

namespace previews {
namespace {

std::string ScratchFolder() {
  const char* folder = std::getenv("TMPDIR");
  return folder != nullptr && *folder != '\0' ? folder : "/tmp";
}

}  // namespace

SoundScratch::~SoundScratch() {
  if (fd_ >= 0) close(fd_);
}

output::Status SoundScratch::Failed(const char* what) const {
  return output::Status::Failure(std::string("scratch file in ") + ScratchFolder() + ": cannot " +
                                 what + ": " + std::strerror(errno));
}

output::Status SoundScratch::Open() {
  const std::string folder = ScratchFolder();
  fd_ = open(folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
  // ENOENT can also mean that the folder itself is missing; mkostemp() then fails too, and its
  // errno is the one reported.
  if (fd_ < 0 && (errno == EOPNOTSUPP || errno == EISDIR || errno == ENOENT)) {
    // A file system without unnamed files: a named one, unlinked at once.
    std::string name = folder + "/mus-sound-XXXXXX";
    fd_ = mkostemp(name.data(), O_CLOEXEC);
    if (fd_ >= 0) unlink(name.c_str());
  }
  if (fd_ < 0) return Failed("create");
  return {};
}

output::Status SoundScratch::WriteAt(std::string_view data, off_t offset) {
  while (!data.empty()) {
    const ssize_t written = pwrite(fd_, data.data(), data.size(), offset);
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return Failed("write");
    data.remove_prefix(static_cast<size_t>(written));
    offset += written;
    // The size is the furthest end written, so a write inside the file leaves it alone: 10 bytes
    // at offset 4 of 20 keep it at 20.
    size_ = std::max(size_, offset);
  }
  return {};
}

output::Status SoundScratch::ReadAt(char* data, size_t size, off_t offset, size_t& read) const {
  read = 0;
  while (read < size) {
    const ssize_t count = pread(fd_, data + read, size - read, offset + static_cast<off_t>(read));
    if (count < 0 && errno == EINTR) continue;
    if (count < 0) return Failed("read");
    // The end of the file is no failure: `read` then stays below `size`.
    if (count == 0) break;
    read += static_cast<size_t>(count);
  }
  return {};
}

}  // namespace previews
