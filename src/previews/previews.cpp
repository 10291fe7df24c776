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

output::Status ReadWholeFile(const std::string& path, std::string& content) {
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    return output::Status::Failure(path + ": cannot read back: " + std::strerror(errno));
  }
  char block[65536];
  ssize_t count;
  while ((count = read(fd, block, sizeof(block))) != 0) {
    if (count < 0 && errno == EINTR) {
      continue;
    }
    if (count < 0) {
      const int reason = errno;
      close(fd);
      return output::Status::Failure(path + ": cannot read back: " + std::strerror(reason));
    }
    content.append(block, static_cast<size_t>(count));
  }
  close(fd);
  return {};
}

// Draws the piano roll of `source` into the file at `path`, a block at a
// time, through a temporary file.
output::Status WriteRoll(const PreviewSource& source, const std::string& path) {
  output::StagedFile file(path);
  if (!file.Create()) {
    return output::Status::Failure(output::ShownName(path) + ": " + file.error());
  }
  const output::Status drawn = DrawPianoRoll(
      source.piece, NotesIn(source.midi, source.piece), BaseName(source.midi_path),
      [&file](std::string_view bytes) {
        return file.Write(bytes) ? output::Status() : output::Status::Failure(file.error());
      });
  if (!drawn.ok()) {
    return output::Status::Failure(output::ShownName(path) + ": " + drawn.message());
  }
  if (!file.Commit()) {
    return output::Status::Failure(output::ShownName(path) + ": " + file.error());
  }
  return {};
}

// A FIFO or a device as the SoundFont would be waited on, or read for ever:
// refused at once, as a score that is no regular file is.
bool IsStreamNotFile(const std::string& path) {
  struct stat status = {};
  return stat(path.c_str(), &status) == 0 && !S_ISREG(status.st_mode) && !S_ISDIR(status.st_mode);
}

}  // namespace

output::Status Previews::Prepare(const PreviewRequest& request) {
  quiet_ = request.quiet;
  if (!request.sound) {
    return {};
  }
  if (IsStreamNotFile(request.soundfont)) {
    return output::Status::Failure(output::ShownName(request.soundfont) +
                                   ": cannot read SoundFont: not a regular file");
  }
  renderer_ = std::make_unique<SoundRenderer>();
  std::string error;
  if (!renderer_->Open(request.soundfont, error)) {
    return output::Status::Failure(error);
  }
  return {};
}

output::Status ReadPreviewSource(std::string_view midi_path, std::string_view midi,
                                 PreviewSource& source) {
  source.midi_path = midi_path;
  source.midi = midi;
  std::string reason;
  if (!ReadSmfOutline(midi, source.piece, reason)) {
    return output::Status::Failure(output::ShownName(midi_path) + ": " + reason);
  }
  return {};
}

output::Status Previews::Make(const PreviewSource& source, const PreviewFiles& files) {
  if (!files.roll.empty()) {
    output::Status drawn = WriteRoll(source, files.roll);
    if (!drawn.ok()) {
      return drawn;
    }
  }
  if (!files.wav.empty()) {
    ProgressBar progress(STDERR_FILENO, ProgressAllowed(STDERR_FILENO, quiet_),
                         "rendering " + BaseName(files.wav));
    std::string error;
    if (!renderer_->Render(source.midi, source.piece, files.wav, progress, error)) {
      return output::Status::Failure(error);
    }
  }
  return {};
}

output::Status Previews::Make(std::string_view midi_path, std::string_view midi,
                              const PreviewFiles& files) {
  if (files.roll.empty() && files.wav.empty()) {
    return {};
  }
  PreviewSource source;
  const output::Status read = ReadPreviewSource(midi_path, midi, source);
  return read.ok() ? Make(source, files) : read;
}

output::Status Previews::MakeFromFile(const std::string& midi_path, const PreviewFiles& files) {
  std::string midi;
  const output::Status read = ReadWholeFile(midi_path, midi);
  return read.ok() ? Make(midi_path, midi, files) : read;
}

}  // namespace previews
