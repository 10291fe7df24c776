/*
 * Builds the bytes that precede the samples, field by field in little-endian order. The total size
 * decides between a 44-byte plain header and an 80-byte one that carries 64-bit sizes in an extra
 * chunk.
 */
#include "previews/wav_format.h"

namespace previews {
namespace {

constexpr uint32_t kUnknownSize = 0xFFFFFFFF;
constexpr uint64_t kPlainHeaderSize = 44;
// The chunk's name and size take 8 bytes; its body is three 8-byte numbers and a 4-byte count.
constexpr uint64_t kDs64ChunkSize = 8 + 28;

void AppendLittleEndian(uint64_t value, int bytes, std::string& out) {
  for (int i = 0; i < bytes; ++i) {
    out.push_back(static_cast<char>(value >> (8 * i) & 0xFF));
  }
}

void AppendFormatChunk(std::string& header) {
  header += "fmt ";
  AppendLittleEndian(16, 4, header);  // the size of the format fields
  AppendLittleEndian(1, 2, header);   // PCM
  AppendLittleEndian(kWavChannels, 2, header);
  AppendLittleEndian(kWavSampleRate, 4, header);
  AppendLittleEndian(uint64_t{kWavSampleRate} * kWavBytesPerFrame, 4, header);
  AppendLittleEndian(kWavBytesPerFrame, 2, header);
  AppendLittleEndian(16, 2, header);  // bits per sample
}

}  // namespace

std::string WavHeader(uint64_t frames) {
  const uint64_t data_size = frames * kWavBytesPerFrame;
  const uint64_t riff_size = data_size + kPlainHeaderSize - 8;
  std::string header;
  // The size is a multiple of 4, so a plain header never holds the marker 0xFFFFFFFF by chance.
  // 1,073,741,814 frames give 4,294,967,292 and stay plain; one more gives 4,294,967,296.
  if (riff_size <= kUnknownSize) {
    header = "RIFF";
    AppendLittleEndian(riff_size, 4, header);
    header += "WAVE";
    AppendFormatChunk(header);
    header += "data";
    AppendLittleEndian(data_size, 4, header);
    return header;
  }
  // RF64: the 32-bit sizes say "see ds64", which holds the real ones.
  header = "RF64";
  AppendLittleEndian(kUnknownSize, 4, header);
  header += "WAVEds64";
  AppendLittleEndian(28, 4, header);
  // The extra chunk lengthens the file by 36 bytes, which the RIFF size must count.
  AppendLittleEndian(riff_size + kDs64ChunkSize, 8, header);
  AppendLittleEndian(data_size, 8, header);
  AppendLittleEndian(frames, 8, header);
  AppendLittleEndian(0, 4, header);  // no further sizes in a table
  AppendFormatChunk(header);
  header += "data";
  AppendLittleEndian(kUnknownSize, 4, header);
  return header;
}

}  // namespace previews
