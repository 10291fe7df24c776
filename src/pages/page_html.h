// The HTML of the site's two kinds of page: the index of every piece of a
// run, and one converted piece's page. Requires rows filled in by the
// caller; the pages load their styles and scripts from the site's folder.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "pages/site_entry.h"

namespace pages {

// The shared files every page loads, by name in the site's folder.
inline constexpr const char* kStyleFile = "mus-site.css";
inline constexpr const char* kIndexScriptFile = "mus-index.js";
inline constexpr const char* kPieceScriptFile = "mus-piece.js";
inline constexpr const char* kToolkitFile = "verovio-toolkit-wasm.js";

// The index: one row per piece in the order given, with its messages, the
// summary "N converted, M failed", sorting and a filter.
std::string IndexPageHtml(const std::vector<PieceRow>& rows);

// The page of a converted piece: the notation (drawn in the page from
// `data_script_file`'s MusicXML), `roll_svg` inline, the player.
std::string PiecePageHtml(const PieceRow& row, std::string_view roll_svg,
                          std::string_view data_script_file);

}  // namespace pages
