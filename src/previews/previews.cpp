/*
 * Makes the previews of one MIDI file: the roll is drawn here, the sounds are handed to
 * MakeSound(). Prepare() comes first, since it stores the request from which Make() later takes
 * the SoundFont, gain and quiet setting. The three ways in narrow to one: MakeFromFile() loads the
 * bytes, the Make() for bytes parses their outline, and the Make() for a source does the work.
 */
#include "previews/previews.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "output/shown_name.h"
#include "output/staged_file.h"
#include "previews/piano_roll.h"
#include "previews/smf_reader.h"
#include "previews/sound_program.h"

namespace previews {
namespace {

// "out/a.mid" gives "a.mid"; a path without a slash is returned whole.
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
  // A read may bring less than a full block, so only a count of 0 ends the loop.
  while ((count = read(fd, block, sizeof(block))) != 0) {
    if (count < 0 && errno == EINTR) {
      continue;
    }
    if (count < 0) {
      // Saved first, because close() may change errno.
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
        // The reason alone is passed on; the file's name is put before it below.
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

}  // namespace

output::Status Previews::Prepare(const PreviewRequest& request, SoundType audio_type) {
  // Stored even when no sound is wanted and before the check, so it is kept whatever the check
  // finds.
  request_ = request;
  if (!request.sound) {
    return {};
  }
  SoundJob job;
  job.soundfont = request.soundfont;
  job.type = audio_type;
  return CheckSound(job);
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
  // One job serves both sounds in turn. With a.svg, a.ogg and playing asked for, the order is
  // roll, "rendering a.ogg", then "playing a.mid"; the first failure skips the rest.
  SoundJob job;
  job.soundfont = request_.soundfont;
  job.gain_db = request_.gain_db;
  job.quiet = request_.quiet;
  if (!files.wav.empty()) {
    job.audio = files.wav;
    job.type = files.audio_type;
    job.label = "rendering " + BaseName(files.wav);
    if (output::Status made = MakeSound(job, source.midi); !made.ok()) {
      return made;
    }
  }
  if (files.play) {
    // Without this, a job that has just rendered a file would still carry that file's name when it
    // plays.
    job.audio.clear();
    job.play = true;
    job.label = "playing " + BaseName(source.midi_path);
    return MakeSound(job, source.midi);
  }
  return {};
}

output::Status Previews::Make(std::string_view midi_path, std::string_view midi,
                              const PreviewFiles& files) {
  // With nothing to make, the bytes are not parsed, so a malformed file goes unreported here.
  if (files.roll.empty() && files.wav.empty() && !files.play) {
    return {};
  }
  PreviewSource source;
  const output::Status read = ReadPreviewSource(midi_path, midi, source);
  return read.ok() ? Make(source, files) : read;
}

output::Status Previews::MakeFromFile(const std::string& midi_path, const PreviewFiles& files) {
  // The source made in Make() only views these bytes; they live until that call has returned.
  std::string midi;
  const output::Status read = ReadWholeFile(midi_path, midi);
  return read.ok() ? Make(midi_path, midi, files) : read;
}

}  // namespace previews
