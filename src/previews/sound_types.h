// The kinds of sound file the programs write, told by the name's extension
// (.wav, .flac, .ogg, .opus, .mp3) or named by --audio-type, and the sample
// rate each is made at. Requires nothing.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "output/status.h"

namespace previews {

enum class SoundType { kWav, kFlac, kOgg, kOpus, kMp3 };

// The names every message lists, in this order.
inline constexpr const char* kSoundTypeNames = "wav, flac, ogg, opus, mp3";

// The type named `name` ("flac"), letter case aside; none for another word.
std::optional<SoundType> SoundTypeNamed(std::string_view name);

// The type that the extension of `path` names; none when it has none or
// another one.
std::optional<SoundType> SoundTypeOfPath(std::string_view path);

// The type of the sound file `path`: the one its extension names, or for
// "-" (standard output) and a name without an extension `named`, else WAV.
// None for an extension that names no type.
std::optional<SoundType> SoundTypeFor(std::string_view path, std::optional<SoundType> named);

// The type's name, which is also its extension without the dot.
const char* SoundTypeName(SoundType type);

// Frames a second: Opus is made at 48,000 Hz, the only rate of its own that
// is near CD quality; every other type at 44,100 Hz.
int SampleRateOf(SoundType type);

// The decibels of --gain: a plain decimal number from -60 to 60 ("-3",
// "+1.5"); none for any other text.
std::optional<double> ReadGainDb(std::string_view text);

// The failure of sound work that a signal ended.
output::Status Interrupted();

}  // namespace previews
