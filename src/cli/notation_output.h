// The notation file of a piece: MusicXML, or compressed MusicXML (.mxl) when
// the name ends in ".mxl", written through the staged writer, so a failure
// leaves no partial file and an older one as it was.
// Requires a piece the collector filled in from a whole conversion.
#pragma once

#include <string>

#include "notation/notation_model.h"
#include "output/status.h"

namespace mus {

// Writes `piece` to `path`; each notation warning goes to `warnings` as a
// line of its own. Raises RunTimeError::Break() once interrupted, leaving
// no partial file.
output::Status WriteNotationFile(const notation::Piece& piece, const std::string& path,
                                 std::string& warnings);

// Whether `path` names compressed MusicXML.
bool IsCompressedNotation(const std::string& path);

}  // namespace mus
