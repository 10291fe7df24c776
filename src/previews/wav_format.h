// The header of a WAV file of 16-bit stereo PCM at 44,100 Hz, the form every
// player and editor reads, and its RF64 form (EBU Tech 3306) for a sound
// whose sizes pass the 32 bits of a WAV header. Requires nothing.
#pragma once

#include <cstdint>
#include <string>

namespace previews {

inline constexpr uint32_t kWavSampleRate = 44100;
inline constexpr uint32_t kWavChannels = 2;
inline constexpr uint32_t kWavBytesPerFrame = kWavChannels * 2;

// The header for `frames` frames of samples, which follow it: a WAV header
// while the file's size fits 32 bits, else an RF64 one with the sizes in
// its "ds64" chunk.
std::string WavHeader(uint64_t frames);

}  // namespace previews
