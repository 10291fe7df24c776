/*
 * Keeps at most one RecordFile per file number, in slot number - 1, so a number must be 1 or 2.
 * CloseFile moves the file out of its slot first, so the slot is empty even when the close raises.
 */
#include "system/open_files.h"

namespace mus {

RecordFile& OpenFiles::OpenRecordFile(int number, std::string_view dos_path, RecordFile::Mode mode,
                                      std::source_location where) {
  DosPath path = ParseDosPath(dos_path, where);
  std::string host_path = MapToHostPath(path, roots_, where);
  // Parsing and mapping come first: a bad name leaves the file already open under this number
  // untouched.
  CloseFile(number, where);
  files_[number - 1] = std::make_unique<RecordFile>(host_path, mode, where);
  return *files_[number - 1];
}

void OpenFiles::CloseFile(int number, std::source_location where) {
  std::unique_ptr<RecordFile> file = std::move(files_[number - 1]);
  if (file) file->Close(where);
}

void OpenFiles::CloseAllFiles(std::source_location where) {
  // Both files are closed even when the first close fails.
  std::unique_ptr<RecordFile> score = std::move(files_[kScoreFile - 1]);
  // If this raises, unwinding destroys `score`, whose destructor still writes and closes it
  // quietly.
  CloseFile(kEventTextFile, where);
  if (score) score->Close(where);
}

void OpenFiles::CloseAllQuietly() {
  for (std::unique_ptr<RecordFile>& file : files_) {
    if (file) file->CloseQuietly();
    file.reset();
  }
}

}  // namespace mus
