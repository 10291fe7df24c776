// The MIDI file being written: a temporary file beside the target, renamed
// into place by Commit() only, so a failed run leaves the target untouched.
#pragma once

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

  // Creates the temporary file in the target's directory.
  [[nodiscard]] bool Create();

  [[nodiscard]] bool AppendTrack(std::string_view chunk) override;
  [[nodiscard]] bool WriteHeader(std::string_view chunk) override;

  // Closes the temporary file and renames it to the target path.
  [[nodiscard]] bool Commit();

  // What failed, such as "cannot write: No space left on device"; empty
  // while nothing has.
  const std::string& error() const { return error_; }

 private:
  bool Fail(std::string_view what);

  std::string path_;
  std::string temporary_path_;
  int fd_ = -1;
  bool committed_ = false;
  std::string error_;
};

}  // namespace t2mf
