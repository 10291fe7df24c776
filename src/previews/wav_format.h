// The header of a WAV file of 16-bit stereo PCM at 44,100 Hz, the form every
// player and editor reads. Requires nothing.
#pragma once

#include <cstdint>
#include <string>

namespace previews {

inline constexpr uint32_t kWavSampleRate = 44100;
inline constexpr uint32_t kWavChannels = 2;
inline constexpr uint32_t kWavBytesPerFrame = kWavChannels * 2;
// The size of the header, which the samples follow.
inline constexpr size_t kWavHeaderSize = 44;

// The header for `frames` frames of samples. A count too large for the
// 32-bit sizes is written as the largest size, the usual mark of a stream.
std::string WavHeader(uint64_t frames);

}  // namespace previews
