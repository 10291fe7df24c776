// The MIDI file being written. A regular file, or a missing one, is written
// to a temporary file beside it and renamed into place by Commit() only, so a
// failed run leaves it untouched; the replaced file keeps its mode. A symbolic
// link is followed and the file it names replaced. A device or FIFO, and "-"
// for standard output, are written directly, in one go once the file is whole.
#pragma once

#include <sys/types.h>

#include <string>
#include <string_view>

#include "t2mf/converter.h"

namespace t2mf {

class OutputFile : public SmfOutput {
 public:
  explicit OutputFile(std::string path) : path_(std::move(path)) {}
  // Removes the temporary file unless it was committed.
  ~OutputFile() override;

  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;

  // Creates the temporary file in the target's directory, or opens the
  // device or FIFO.
  [[nodiscard]] bool Open();

  [[nodiscard]] bool AppendTrack(std::string_view chunk) override;
  [[nodiscard]] bool WriteHeader(std::string_view chunk) override;

  // Closes the file; renames the temporary file to the target path.
  [[nodiscard]] bool Commit();

  // True when the MIDI file goes to this program's own standard output, so
  // nothing else may be written there.
  bool IsStandardOutput() const { return is_standard_output_; }

  // True for standard output, a device or a FIFO, which cannot be read back.
  bool IsDirect() const { return direct_; }
  // After WriteHeader() on a file written directly: the whole file as written.
  std::string_view direct_bytes() const { return held_file_; }

  // What failed, such as "disk full" or "cannot create: Permission denied";
  // empty while nothing has.
  const std::string& error() const { return error_; }

 private:
  bool OpenDirect();
  bool CreateTemporary(const std::string& target);
  bool KeepModeOf(const std::string& target);
  bool FailWrite();
  bool Fail(std::string_view what);

  std::string path_;
  // Where the temporary file goes once renamed: `path_` with its links followed.
  std::string target_;
  std::string temporary_path_;
  int fd_ = -1;
  bool direct_ = false;
  bool owns_fd_ = true;
  bool is_standard_output_ = false;
  // A direct file, held until the header, which goes first, is known: room
  // for the header, then the tracks.
  std::string held_file_;
  std::string error_;
};

}  // namespace t2mf
