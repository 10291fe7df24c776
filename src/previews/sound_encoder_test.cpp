#include "previews/sound_encoder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "previews/wav_format.h"
#include "support/file_contents.h"
#include "support/scratch_directory.h"

namespace previews {
namespace {

using test_support::ReadFile;
using test_support::ScratchDirectory;

// Each type's file begins as its readers expect, and holds the sound whole
// once finished; nothing stays beside it.
TEST(SoundEncoderTest, EachTypeWritesItsOwnKindOfFile) {
  SndfileLibrary sndfile;
  ASSERT_TRUE(sndfile.Load().ok());
  const struct {
    SoundType type;
    std::string head;  // bytes that begin the file or its first page or frame
    size_t at;         // where they are
  } kCases[] = {{SoundType::kWav, "RIFF", 0},       {SoundType::kFlac, "fLaC", 0},
                {SoundType::kOgg, "OggS", 0},       {SoundType::kOgg, "vorbis", 29},
                {SoundType::kOpus, "OpusHead", 28}, {SoundType::kMp3, "\xff", 0}};
  std::vector<float> samples;
  for (int i = 0; i < 48000; ++i) {
    const auto value = static_cast<float>(0.5 * std::sin(i * 0.06));
    samples.insert(samples.end(), {value, -value});
  }
  for (const auto& c : kCases) {
    SCOPED_TRACE(SoundTypeName(c.type));
    ScratchDirectory dir;
    const std::string path = dir.Path(std::string("a.") + SoundTypeName(c.type));
    SoundEncoder encoder(sndfile, path, c.type);
    ASSERT_TRUE(encoder.Open().ok());
    ASSERT_TRUE(encoder.Begin(SampleRateOf(c.type), 48000).ok());
    ASSERT_TRUE(encoder.Write(samples.data(), 24000).ok());
    ASSERT_TRUE(encoder.Write(samples.data() + 48000, 24000).ok());
    EXPECT_FALSE(dir.Exists(std::string("a.") + SoundTypeName(c.type)));  // not before it is whole
    ASSERT_TRUE(encoder.Finish().ok());
    EXPECT_EQ(dir.List(), std::vector<std::string>{std::string("a.") + SoundTypeName(c.type)});
    const std::string file = ReadFile(path);
    EXPECT_EQ(file.substr(c.at, c.head.size()), c.head);
    if (c.type == SoundType::kWav) {
      EXPECT_EQ(file.size(), WavHeader(48000).size() + size_t{48000} * 4);
      EXPECT_EQ(file.substr(0, 44), WavHeader(48000));
    }
  }
}

// Samples past full scale are held at it, silence stays exact zeros.
TEST(SoundEncoderTest, WavSamplesAreRoundedAndHeldWithinFullScale) {
  SndfileLibrary unloaded;  // a WAV needs no libsndfile
  ScratchDirectory dir;
  SoundEncoder encoder(unloaded, dir.Path("a.wav"), SoundType::kWav);
  const std::vector<float> samples = {0.0F, -0.0F, 1.5F, -1.5F, 0.5F, -1e-6F};
  ASSERT_TRUE(encoder.Open().ok());
  ASSERT_TRUE(encoder.Begin(44100, 3).ok());
  ASSERT_TRUE(encoder.Write(samples.data(), 3).ok());
  ASSERT_TRUE(encoder.Finish().ok());
  EXPECT_EQ(ReadFile(dir.Path("a.wav")).substr(44),
            std::string("\0\0\0\0\xff\x7f\x01\x80\x00\x40\0\0", 12));
}

}  // namespace
}  // namespace previews
