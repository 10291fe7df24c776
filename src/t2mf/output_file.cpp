#include "t2mf/output_file.h"

#include <algorithm>

#include "t2mf/smf_writer.h"

namespace t2mf {

// The header goes in front last, once the tracks are counted: room is kept
// for it.
bool OutputFile::Open() {
  if (!file_.Create()) {
    return false;
  }
  held_file_.assign(kHeaderChunkSize, '\0');
  return IsDirect() || file_.Write(held_file_);
}

bool OutputFile::AppendTrack(std::string_view chunk) {
  if (IsDirect()) {
    held_file_.append(chunk);
    return true;
  }
  return file_.Write(chunk);
}

bool OutputFile::WriteHeader(std::string_view chunk) {
  if (IsDirect()) {
    std::copy_n(chunk.data(), std::min(chunk.size(), kHeaderChunkSize), held_file_.data());
    return file_.Write(held_file_);
  }
  return file_.WriteAt(chunk, 0);
}

}  // namespace t2mf
