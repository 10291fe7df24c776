// Writes a site into one folder: the shared styles and scripts and
// verovio's toolkit once, then a page and its files for each converted
// piece, then the index. Every file goes through output::StagedFile.
// Requires a folder that this run may create and write; pieces may be
// written from several threads at once, each under its own name.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "output/status.h"
#include "pages/site_entry.h"

namespace pages {

// What a converted piece brings to the site.
struct SitePiece {
  std::string_view midi;      // the MIDI file's bytes
  std::string_view musicxml;  // UTF-8; empty: no notation
  int quarter_ticks = 0;      // see PieceViewInput
  std::string sound_path;     // a sound file to show, copied in unless there already; may be empty
};

class SiteWriter {
 public:
  explicit SiteWriter(std::string directory) : directory_(std::move(directory)) {}

  // Creates the folder when missing and writes the shared files, copying
  // the toolkit from `toolkit_path`.
  output::Status Prepare(const std::string& toolkit_path) const;

  // Writes the files and the page of `row.name` and fills in the row's
  // facts and file names. REQUIRES: Prepare() succeeded.
  output::Status WritePiece(const SitePiece& piece, PieceRow& row) const;

  output::Status WriteIndex(const std::vector<PieceRow>& rows) const;

  // The path of `file` in the site's folder.
  std::string PathOf(std::string_view file) const;

 private:
  output::Status Write(std::string_view file, std::string_view data) const;
  output::Status CopyIn(const std::string& from, const std::string& file) const;

  std::string directory_;
};

}  // namespace pages
