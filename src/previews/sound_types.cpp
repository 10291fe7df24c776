/*
 * Maps names, file extensions and types of sound to one another through a single table, and checks
 * the text of a gain. A path is first cut down to its extension, which is then looked up like a
 * type name, so both ways of naming a type accept the same words.
 */
#include "previews/sound_types.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <string>

namespace previews {
namespace {

constexpr struct {
  SoundType type;
  const char* name;
} kTypes[] = {{SoundType::kWav, "wav"},
              {SoundType::kFlac, "flac"},
              {SoundType::kOgg, "ogg"},
              {SoundType::kOpus, "opus"},
              {SoundType::kMp3, "mp3"}};

// The four-iterator form of std::equal also compares lengths, so "og" does not match "ogg". The
// casts keep bytes above 127 from reaching tolower() as negative values, which it does not allow.
bool SameLetters(std::string_view a, std::string_view b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
    return std::tolower(static_cast<unsigned char>(x)) ==
           std::tolower(static_cast<unsigned char>(y));
  });
}

}  // namespace

std::optional<SoundType> SoundTypeNamed(std::string_view name) {
  for (const auto& known : kTypes) {
    if (SameLetters(name, known.name)) return known.type;
  }
  return std::nullopt;
}

namespace {

// The extension of the file name in `path`, without its dot; none when the
// name has none (a leading dot starts a hidden name, no extension).
std::optional<std::string_view> Extension(std::string_view path) {
  const size_t slash = path.rfind('/');
  const std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
  const size_t dot = name.rfind('.');
  // Only the file name is searched, so the dot in "d.ir/sound" does not count. "a." does have an
  // extension, an empty one, which matches no type.
  if (dot == std::string_view::npos || dot == 0) return std::nullopt;
  return name.substr(dot + 1);
}

}  // namespace

std::optional<SoundType> SoundTypeOfPath(std::string_view path) {
  const std::optional<std::string_view> extension = Extension(path);
  if (!extension) return std::nullopt;
  return SoundTypeNamed(*extension);
}

std::optional<SoundType> SoundTypeFor(std::string_view path, std::optional<SoundType> named) {
  const std::optional<std::string_view> extension = Extension(path);
  // `named` only fills a gap: "a.wav.txt" gives none even when `named` is WAV.
  if (path == "-" || !extension) return named.value_or(SoundType::kWav);
  return SoundTypeNamed(*extension);
}

const char* SoundTypeName(SoundType type) {
  for (const auto& known : kTypes) {
    if (known.type == type) return known.name;
  }
  return "wav";
}

int SampleRateOf(SoundType type) { return type == SoundType::kOpus ? 48000 : 44100; }

std::optional<double> ReadGainDb(std::string_view text) {
  std::string_view digits = text;
  if (!digits.empty() && (digits.front() == '-' || digits.front() == '+')) digits.remove_prefix(1);
  const size_t point = digits.find('.');
  const std::string_view whole = digits.substr(0, point);
  const std::string_view fraction =
      point == std::string_view::npos ? std::string_view() : digits.substr(point + 1);
  const auto plain = [](std::string_view part) {
    return part.find_first_not_of("0123456789") == std::string_view::npos;
  };
  // At most two digits may stand before the point, so "100" ends here, while "60.5" passes and is
  // refused by the range check below.
  if (whole.empty() || whole.size() > 2 || !plain(whole) || !plain(fraction) ||
      (point != std::string_view::npos && fraction.empty())) {
    return std::nullopt;
  }
  // The checks above keep out forms that strtod() would take, such as "1e1", "inf" or a leading
  // space. The copy supplies the ending null that a string_view does not promise.
  const double value = std::strtod(std::string(text).c_str(), nullptr);
  if (value < -60 || value > 60) return std::nullopt;
  return value;
}

output::Status Interrupted() { return output::Status::Failure("interrupted"); }

}  // namespace previews
