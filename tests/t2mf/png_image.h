// Reads a PNG file of 8-bit RGB or RGBA pixels, as a browser's screenshot
// is, into its size and pixels, so tests can tell a picture from a blank.
// Requires zlib.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace t2mf_test {

struct PngImage {
  uint32_t width = 0;
  uint32_t height = 0;
  std::vector<uint32_t> pixels;  // 0xRRGGBB, row by row
};

// Decodes the PNG file `bytes`; throws std::runtime_error when it is not a
// non-interlaced 8-bit RGB or RGBA PNG.
PngImage DecodePng(const std::string& bytes);

}  // namespace t2mf_test
