#include "previews/previews.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "output/staged_file.h"
#include "previews/piano_roll.h"
#include "previews/smf_reader.h"
#include "previews/sound_program.h"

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

bool MadeSound(const SoundJob& job, std::string_view midi, std::string& error) {
  output::Status made = MakeSound(job, midi);
  error = made.message();
  return made.ok();
}

}  // namespace

bool Previews::Prepare(const PreviewRequest& request, std::string& error, SoundType audio_type) {
  request_ = request;
  if (!request.sound) return true;
  SoundJob job;
  job.soundfont = request.soundfont;
  job.type = audio_type;
  output::Status checked = CheckSound(job);
  error = checked.message();
  return checked.ok();
}

bool Previews::Make(std::string_view midi_path, std::string_view midi, const PreviewFiles& files,
                    std::string& error) {
  if (files.roll.empty() && files.wav.empty() && !files.play) return true;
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
      error = files.roll + ": " + reason;
      return false;
    }
  }
  SoundJob job;
  job.soundfont = request_.soundfont;
  job.gain_db = request_.gain_db;
  job.quiet = request_.quiet;
  if (!files.wav.empty()) {
    job.audio = files.wav;
    job.type = files.audio_type;
    job.label = "rendering " + BaseName(files.wav);
    if (!MadeSound(job, midi, error)) return false;
  }
  if (files.play) {
    job.audio.clear();
    job.play = true;
    job.label = "playing " + BaseName(midi_path);
    if (!MadeSound(job, midi, error)) return false;
  }
  return true;
}

bool Previews::MakeFromFile(const std::string& midi_path, const PreviewFiles& files,
                            std::string& error) {
  std::string midi;
  return ReadWholeFile(midi_path, midi, error) && Make(midi_path, midi, files, error);
}

}  // namespace previews
