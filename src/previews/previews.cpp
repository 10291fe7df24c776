#include "previews/previews.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "output/shown_name.h"
#include "output/staged_file.h"
#include "previews/piano_roll.h"

namespace previews {
namespace {

std::string BaseName(std::string_view path) {
  const size_t slash = path.rfind('/');
  return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

bool ReadWholeFile(const std::string& path, std::string& content, std::string& error) {
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    error = path + ": cannot read back: " + std::strerror(errno);
    return false;
  }
  char block[65536];
  ssize_t count;
  while ((count = read(fd, block, sizeof(block))) != 0) {
    if (count < 0 && errno == EINTR) {
      continue;
    }
    if (count < 0) {
      error = path + ": cannot read back: " + std::strerror(errno);
      close(fd);
      return false;
    }
    content.append(block, static_cast<size_t>(count));
  }
  close(fd);
  return true;
}

// A FIFO or a device as the SoundFont would be waited on, or read for ever:
// refused at once, as a score that is no regular file is.
bool IsStreamNotFile(const std::string& path) {
  struct stat status = {};
  return stat(path.c_str(), &status) == 0 && !S_ISREG(status.st_mode) && !S_ISDIR(status.st_mode);
}

}  // namespace

bool Previews::Prepare(const PreviewRequest& request, std::string& error) {
  quiet_ = request.quiet;
  if (!request.sound) {
    return true;
  }
  if (IsStreamNotFile(request.soundfont)) {
    error = output::ShownName(request.soundfont) + ": cannot read SoundFont: not a regular file";
    return false;
  }
  renderer_ = std::make_unique<SoundRenderer>();
  return renderer_->Open(request.soundfont, error);
}

bool Previews::Make(std::string_view midi_path, std::string_view midi, const PreviewFiles& files,
                    std::string& error) {
  if (files.roll.empty() && files.wav.empty()) {
    return true;
  }
  MidiPiece piece;
  std::string reason;
  if (!ReadSmf(midi, piece, reason)) {
    error = std::string(midi_path) + ": " + reason;
    return false;
  }
  if (!files.roll.empty()) {
    std::string svg;
    if (!DrawPianoRoll(piece, BaseName(midi_path), svg, reason) ||
        !output::WriteWholeFile(files.roll, svg, reason)) {
      error = output::ShownName(files.roll) + ": " + reason;
      return false;
    }
  }
  if (!files.wav.empty()) {
    ProgressBar progress(STDERR_FILENO, ProgressAllowed(STDERR_FILENO, quiet_),
                         "rendering " + BaseName(files.wav));
    return renderer_->Render(midi, piece, files.wav, progress, error);
  }
  return true;
}

bool Previews::MakeFromFile(const std::string& midi_path, const PreviewFiles& files,
                            std::string& error) {
  std::string midi;
  return ReadWholeFile(midi_path, midi, error) && Make(midi_path, midi, files, error);
}

}  // namespace previews
