#include "previews/previews.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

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

// Draws the piano roll of `source` into the file at `path`, a block at a
// time, through a temporary file.
output::Status WriteRoll(const PreviewSource& source, const std::string& path) {
  output::StagedFile file(path);
  if (!file.Create()) {
    return output::Status::Failure(path + ": " + file.error());
  }
  const output::Status drawn =
      DrawPianoRoll(source.piece, BaseName(source.midi_path), [&file](std::string_view bytes) {
        return file.Write(bytes) ? output::Status() : output::Status::Failure(file.error());
      });
  if (!drawn.ok()) {
    return output::Status::Failure(path + ": " + drawn.message());
  }
  if (!file.Commit()) {
    return output::Status::Failure(path + ": " + file.error());
  }
  return {};
}

}  // namespace

bool Previews::Prepare(const PreviewRequest& request, std::string& error) {
  quiet_ = request.quiet;
  if (!request.sound) {
    return true;
  }
  renderer_ = std::make_unique<SoundRenderer>();
  return renderer_->Open(request.soundfont, error);
}

output::Status ReadPreviewSource(std::string_view midi_path, std::string_view midi,
                                 PreviewSource& source) {
  source.midi_path = midi_path;
  source.midi = midi;
  std::string reason;
  if (!ReadSmf(midi, source.piece, reason)) {
    return output::Status::Failure(std::string(midi_path) + ": " + reason);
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

bool Previews::Make(std::string_view midi_path, std::string_view midi, const PreviewFiles& files,
                    std::string& error) {
  if (files.roll.empty() && files.wav.empty()) {
    return true;
  }
  PreviewSource source;
  output::Status made = ReadPreviewSource(midi_path, midi, source);
  if (made.ok()) {
    made = Make(source, files);
  }
  error = made.message();
  return made.ok();
}

bool Previews::MakeFromFile(const std::string& midi_path, const PreviewFiles& files,
                            std::string& error) {
  std::string midi;
  return ReadWholeFile(midi_path, midi, error) && Make(midi_path, midi, files, error);
}

}  // namespace previews
