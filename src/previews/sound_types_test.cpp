/*
 * Checks, by tables of cases, how a path and a separately named type settle the sound type, and
 * which texts count as a gain. An expected std::nullopt means that the input must be refused.
 */
#include "previews/sound_types.h"

#include <gtest/gtest.h>

#include <optional>

namespace previews {
namespace {

// The cases pair each path with a named type where the two could conflict: "b/a.ogg" stays Ogg
// although MP3 is named, and "a.wav.txt" is refused although WAV is named.
TEST(SoundTypesTest, TheNameTellsTheTypeAndStandardOutputTakesTheNamedOne) {
  using enum SoundType;
  const struct {
    const char* path;
    std::optional<SoundType> named;
    std::optional<SoundType> type;
  } kCases[] = {
      {"a.wav", std::nullopt, kWav},
      {"a.FLAC", std::nullopt, kFlac},
      {"b/a.ogg", kMp3, kOgg},  // the name wins over --audio-type
      {"a.opus", std::nullopt, kOpus},
      {"x.y/a.mp3", std::nullopt, kMp3},
      {"-", std::nullopt, kWav},
      {"-", kFlac, kFlac},
      {"sound", kOgg, kOgg},
      {"d.ir/.hidden", std::nullopt, kWav},
      {"a.aiff", std::nullopt, std::nullopt},
      {"a.wav.txt", kWav, std::nullopt},
      {"a.", std::nullopt, std::nullopt},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(SoundTypeFor(c.path, c.named), c.type);
  }
  EXPECT_EQ(SoundTypeNamed("Opus"), SoundType::kOpus);
  EXPECT_EQ(SoundTypeNamed("vorbis"), std::nullopt);
  EXPECT_STREQ(SoundTypeName(SoundType::kMp3), "mp3");
  EXPECT_EQ(SampleRateOf(SoundType::kOpus), 48000);
  EXPECT_EQ(SampleRateOf(SoundType::kFlac), 44100);
}

// The refused texts fail for different reasons: "60.5" is out of range, "100" has too many digits,
// and "1e1" is a number to strtod() but not a plain one.
TEST(SoundTypesTest, GainIsAPlainNumberOfDecibelsWithinSixty) {
  const struct {
    const char* text;
    std::optional<double> db;
  } kCases[] = {{"0", 0},
                {"-3", -3},
                {"+1.5", 1.5},
                {"60", 60},
                {"-60", -60},
                {"60.5", std::nullopt},
                {"100", std::nullopt},
                {"", std::nullopt},
                {"-", std::nullopt},
                {"1.", std::nullopt},
                {".5", std::nullopt},
                {"3dB", std::nullopt},
                {"1e1", std::nullopt},
                {" 1", std::nullopt}};
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.text);
    // Exact comparison is sound here, since whole numbers and 1.5 have exact binary forms.
    EXPECT_EQ(ReadGainDb(c.text), c.db);
  }
}

}  // namespace
}  // namespace previews
