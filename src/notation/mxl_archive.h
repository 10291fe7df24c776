// Compressed MusicXML (.mxl): a ZIP archive, its entries stored, holding the
// mimetype, META-INF/container.xml that names the score, and the score.
// Requires a document under 4 GiB (no ZIP64); std::length_error beyond.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace mus::notation {

// The archive of `musicxml` as the entry `score_name` ("song.musicxml").
std::string MxlArchive(std::string_view musicxml, std::string_view score_name);

// The CRC-32 of ZIP (polynomial 0xEDB88320) of `data`.
uint32_t Crc32(std::string_view data);

}  // namespace mus::notation
