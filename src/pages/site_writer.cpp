/*
 * Puts a site on disk: first the folder with its shared files, then each piece's files and page,
 * then the index. WritePiece() fills in the row that WriteIndex() later reads, so the index has to
 * come after the pieces. The methods share only the folder's name and do not change it; failures
 * come back as a status.
 */
#include "pages/site_writer.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

#include "output/staged_file.h"
#include "pages/page_assets.h"
#include "pages/page_html.h"
#include "pages/piece_view.h"

namespace pages {
namespace {

namespace fs = std::filesystem;

// Whether `a` and `b` name one existing file.
bool SameFile(const std::string& a, const std::string& b) {
  // A path that does not exist yet counts as a different file, so a first copy goes ahead.
  std::error_code ignored;
  return fs::equivalent(a, b, ignored);
}

// `path`'s extension with its dot, ".wav"; empty when it has none.
std::string ExtensionOf(const std::string& path) { return fs::path(path).extension().string(); }

}  // namespace

// Requires a relative `file`: joining an absolute path would discard the folder.
std::string SiteWriter::PathOf(std::string_view file) const {
  return (fs::path(directory_) / fs::path(file)).string();
}

output::Status SiteWriter::Write(std::string_view file, std::string_view data) const {
  return output::WriteWholeFile(PathOf(file), data);
}

// Copies `from` into the site as `file`, through a staged file, block by
// block so a long sound needs no room in memory.
output::Status SiteWriter::CopyIn(const std::string& from, const std::string& file) const {
  const std::string to = PathOf(file);
  // A sound may already lie in the site under its final name; there is then nothing to copy.
  if (SameFile(from, to)) return {};
  const int fd = open(from.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return output::Status::Failure(from + ": cannot read: " + std::strerror(errno));
  output::StagedFile staged(to);
  bool written = staged.Create();
  char block[1 << 16];
  ssize_t count = 0;
  // Testing `written` first stops the reading after a failed write. A count of 0 is the end of the
  // file, and an interrupted read is tried again.
  while (written && (count = read(fd, block, sizeof block)) != 0) {
    if (count < 0 && errno == EINTR) continue;
    if (count < 0) {
      // The message is formed before close(), which may change errno.
      std::string failure = from + ": cannot read: ";
      failure += std::strerror(errno);
      close(fd);
      return output::Status::Failure(failure);
    }
    written = staged.Write(std::string_view(block, static_cast<size_t>(count)));
  }
  close(fd);
  if (!written || !staged.Commit()) return staged.status();
  return {};
}

output::Status SiteWriter::Prepare(const std::string& toolkit_path) const {
  std::error_code error;
  fs::create_directories(directory_, error);
  // An existing folder is no error. The second test catches a path that is something else.
  if (error || !fs::is_directory(directory_, error)) {
    return output::Status::Failure(directory_ + ": cannot create the folder: " +
                                   (error ? error.message() : "not a directory"));
  }
  const std::pair<const char*, std::string_view> shared[] = {
      {kStyleFile, assets::kSiteCss},
      {kIndexScriptFile, assets::kIndexJs},
      {kPieceScriptFile, assets::kPieceJs},
  };
  for (const auto& [file, text] : shared) {
    output::Status status = Write(file, text);
    if (!status.ok()) return status;
  }
  return CopyIn(toolkit_path, kToolkitFile);
}

// On failure the row keeps the file names set so far, and files already written stay in the
// folder.
output::Status SiteWriter::WritePiece(const SitePiece& piece, PieceRow& row) const {
  row.page = row.name + ".html";
  row.roll = row.name + ".svg";
  row.midi = row.name + ".mid";
  row.musicxml = piece.musicxml.empty() ? "" : row.name + ".musicxml";
  // The copy keeps the sound's extension: "take1.flac" for the piece TUNE becomes "TUNE.flac". The
  // name must be set before MakePieceView(), which writes it into the data script.
  row.sound = piece.sound_path.empty() ? "" : row.name + ExtensionOf(piece.sound_path);
  const std::string data_file = row.name + ".data.js";
  PieceView view;
  output::Status status =
      MakePieceView({piece.midi, row.title, piece.musicxml, piece.quarter_ticks, row.sound}, view);
  if (!status.ok()) return output::Status::Failure(PathOf(row.page) + ": " + status.message());
  row.bars = view.bars;
  row.notes = view.notes;
  row.seconds = view.seconds;
  if (!row.sound.empty()) status = CopyIn(piece.sound_path, row.sound);
  const std::pair<const std::string*, std::string_view> files[] = {
      {&row.midi, piece.midi},
      {&row.roll, view.roll_svg},
      {&row.musicxml, piece.musicxml},
      {&data_file, view.data_script},
  };
  // The first failure skips all later writes. An empty name means no such file, as for a piece
  // without notation.
  for (const auto& [file, data] : files) {
    if (status.ok() && !file->empty()) status = Write(*file, data);
  }
  // Written last, so a failure among the files it loads leaves this page unwritten.
  if (status.ok()) status = Write(row.page, PiecePageHtml(row, view.roll_svg, data_file));
  return status;
}

output::Status SiteWriter::WriteIndex(const std::vector<PieceRow>& rows) const {
  return Write("index.html", IndexPageHtml(rows));
}

}  // namespace pages
