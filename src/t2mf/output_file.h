// The MIDI file being written, through the one staged writer every output
// goes through (output::StagedFile: replaced whole or not at all, links
// followed, devices, FIFOs and "-" written directly). A file written
// directly is held until its header, which goes first, is known, then
// written in one go.
#pragma once

#include <string>
#include <string_view>

#include "output/staged_file.h"
#include "t2mf/converter.h"

namespace t2mf {

class OutputFile : public SmfOutput {
 public:
  explicit OutputFile(std::string path) : file_(std::move(path)) {}

  // Creates the staged file, or opens the device, FIFO or standard output.
  [[nodiscard]] bool Open();

  [[nodiscard]] bool AppendTrack(std::string_view chunk) override;
  [[nodiscard]] bool WriteHeader(std::string_view chunk) override;

  // Puts the whole file in place.
  [[nodiscard]] bool Commit() { return file_.Commit(); }

  // True when the MIDI file goes to this program's own standard output, so
  // nothing else may be written there.
  bool IsStandardOutput() const { return file_.writes_standard_output(); }

  // True for standard output, a device or a FIFO, which cannot be read back.
  bool IsDirect() const { return !file_.seekable(); }
  // After WriteHeader() on a file written directly: the whole file as written.
  std::string_view direct_bytes() const { return held_file_; }

  // What failed, such as "disk full" or "cannot create: Permission denied";
  // empty while nothing has.
  const std::string& error() const { return file_.error(); }

 private:
  output::StagedFile file_;
  // A direct file: room for the header, then the tracks.
  std::string held_file_;
};

}  // namespace t2mf
