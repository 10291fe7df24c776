#include "previews/wav_format.h"

#include <algorithm>

namespace previews {
namespace {

void AppendLittleEndian(uint32_t value, int bytes, std::string& out) {
  for (int i = 0; i < bytes; ++i) {
    out.push_back(static_cast<char>(value >> (8 * i) & 0xFF));
  }
}

}  // namespace

std::string WavHeader(uint64_t frames) {
  constexpr uint64_t kLargest = 0xFFFFFFFFu - (kWavHeaderSize - 8);
  const auto data_size =
      static_cast<uint32_t>(std::min<uint64_t>(frames * kWavBytesPerFrame, kLargest));
  std::string header = "RIFF";
  AppendLittleEndian(data_size + (kWavHeaderSize - 8), 4, header);
  header += "WAVEfmt ";
  AppendLittleEndian(16, 4, header);  // the size of the format fields
  AppendLittleEndian(1, 2, header);   // PCM
  AppendLittleEndian(kWavChannels, 2, header);
  AppendLittleEndian(kWavSampleRate, 4, header);
  AppendLittleEndian(kWavSampleRate * kWavBytesPerFrame, 4, header);
  AppendLittleEndian(kWavBytesPerFrame, 2, header);
  AppendLittleEndian(16, 2, header);  // bits per sample
  header += "data";
  AppendLittleEndian(data_size, 4, header);
  return header;
}

}  // namespace previews
