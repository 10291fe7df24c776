/*
 * Decodes a PNG held in memory. One walk over the chunks takes the size and pixel format from IHDR
 * and joins the IDAT parts, which form a single zlib stream however they are cut. The stream is
 * then inflated, its scanline filters are undone in place, and the pixels are packed into numbers
 * without their alpha.
 */
#include "png_image.h"

#include <zlib.h>

#include <cstdlib>
#include <stdexcept>

namespace t2mf_test {
namespace {

uint32_t BigEndian32(const std::string& bytes, size_t at) {
  uint32_t value = 0;
  for (size_t i = 0; i < 4; ++i) {
    value = (value << 8) | static_cast<uint8_t>(bytes.at(at + i));
  }
  return value;
}

std::string Inflate(const std::string& compressed, size_t expected) {
  std::string out(expected, '\0');
  uLongf size = expected;
  // `size` goes in as the room in `out` and comes back as the length written, so data too long or
  // too short is refused.
  if (uncompress(reinterpret_cast<Bytef*>(out.data()), &size,
                 reinterpret_cast<const Bytef*>(compressed.data()), compressed.size()) != Z_OK ||
      size != expected) {
    throw std::runtime_error("PNG: bad image data");
  }
  return out;
}

// Picks the neighbour nearest to a + b - c, with ties going to a, then b. For 10, 20 and 15 the
// estimate is 15, so c is chosen.
int Paeth(int a, int b, int c) {
  const int p = a + b - c;
  const int pa = std::abs(p - a);
  const int pb = std::abs(p - b);
  const int pc = std::abs(p - c);
  return pa <= pb && pa <= pc ? a : (pb <= pc ? b : c);
}

// Undoes the filter of every scanline in place; `data` keeps filter bytes.
void Unfilter(std::string& data, size_t stride, size_t height, size_t pixel_size) {
  // Rows run downwards and bytes left to right, because each prediction needs neighbours already
  // restored.
  for (size_t y = 0; y < height; ++y) {
    auto* line = reinterpret_cast<uint8_t*>(data.data()) + y * (stride + 1);
    const uint8_t* above = y > 0 ? line - (stride + 1) : nullptr;
    const uint8_t filter = line[0];
    for (size_t i = 1; i <= stride; ++i) {
      // Index 0 is the filter byte. With 3-byte pixels, bytes 1 to 3 have no left neighbour and
      // count it as 0; byte 4 uses byte 1.
      const int a = i > pixel_size ? line[i - pixel_size] : 0;
      const int b = above != nullptr ? above[i] : 0;
      const int c = above != nullptr && i > pixel_size ? above[i - pixel_size] : 0;
      const int predictors[] = {0, a, b, (a + b) / 2, Paeth(a, b, c)};
      if (filter > 4) {
        throw std::runtime_error("PNG: bad filter");
      }
      // The cast keeps the sum modulo 256, as the filters require.
      line[i] = static_cast<uint8_t>(line[i] + predictors[filter]);
    }
  }
}

}  // namespace

PngImage DecodePng(const std::string& bytes) {
  if (bytes.compare(0, 8, "\x89PNG\r\n\x1a\n") != 0) {
    throw std::runtime_error("not a PNG file");
  }
  PngImage image;
  std::string compressed;
  size_t pixel_size = 0;
  for (size_t at = 8; at + 8 <= bytes.size();) {
    const uint32_t size = BigEndian32(bytes, at);
    const std::string type = bytes.substr(at + 4, 4);
    if (type == "IHDR") {
      // Chunk data begins 8 bytes after `at`, behind the length and type.
      image.width = BigEndian32(bytes, at + 8);
      image.height = BigEndian32(bytes, at + 12);
      const auto depth = static_cast<uint8_t>(bytes.at(at + 16));
      const auto colour = static_cast<uint8_t>(bytes.at(at + 17));
      const auto interlace = static_cast<uint8_t>(bytes.at(at + 20));
      if (depth != 8 || (colour != 2 && colour != 6) || interlace != 0) {
        throw std::runtime_error("PNG: not 8-bit RGB or RGBA");
      }
      pixel_size = colour == 2 ? 3 : 4;
    } else if (type == "IDAT") {
      compressed += bytes.substr(at + 8, size);
    }
    // Length, type and checksum take 12 bytes besides the data: a 13-byte IHDR at 8 puts the next
    // chunk at 33.
    at += 12 + size;
  }
  const size_t stride = image.width * pixel_size;
  // Each row has a filter byte before its pixels: 2 by 2 RGB pixels need (6 + 1) * 2 = 14 bytes.
  std::string data = Inflate(compressed, (stride + 1) * image.height);
  Unfilter(data, stride, image.height, pixel_size);
  for (size_t y = 0; y < image.height; ++y) {
    const auto* line = reinterpret_cast<const uint8_t*>(data.data()) + y * (stride + 1) + 1;
    for (size_t x = 0; x < image.width; ++x) {
      const uint8_t* pixel = line + x * pixel_size;
      image.pixels.push_back(uint32_t{pixel[0]} << 16 | uint32_t{pixel[1]} << 8 | pixel[2]);
    }
  }
  return image;
}

}  // namespace t2mf_test
