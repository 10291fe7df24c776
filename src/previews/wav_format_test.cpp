#include "previews/wav_format.h"

#include <gtest/gtest.h>

#include <string>

namespace previews {
namespace {

uint64_t LittleEndian(const std::string& bytes, size_t at, int size) {
  uint64_t value = 0;
  for (int i = size - 1; i >= 0; --i) {
    value = value << 8 | static_cast<unsigned char>(bytes[at + static_cast<size_t>(i)]);
  }
  return value;
}

// Every size a header states agrees with the file it begins: the RIFF size
// is the file less 8 bytes, the data size the samples'.
TEST(WavHeaderTest, SizesFitThirtyTwoBitsOrMoveToTheDs64Chunk) {
  // The largest plain WAV holds 4 GiB less its 36 bytes of header after the
  // RIFF size; one frame more needs RF64.
  constexpr uint64_t kLargestPlain = (0xFFFFFFFFull - 36) / 4;
  const struct {
    uint64_t frames;
    bool rf64;
  } kCases[] = {{0, false},
                {1, false},
                {kLargestPlain, false},
                {kLargestPlain + 1, true},
                {466ull * 60 * 44100, true}};
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.frames);
    const std::string header = WavHeader(c.frames);
    const uint64_t data = c.frames * 4;
    EXPECT_EQ(header.substr(8, 4), "WAVE");
    EXPECT_EQ(header.substr(header.size() - 8, 4), "data");
    if (!c.rf64) {
      ASSERT_EQ(header.size(), 44u);
      EXPECT_EQ(header.substr(0, 4), "RIFF");
      EXPECT_EQ(LittleEndian(header, 4, 4), header.size() + data - 8);
      EXPECT_EQ(LittleEndian(header, 40, 4), data);
      continue;
    }
    ASSERT_EQ(header.size(), 80u);
    EXPECT_EQ(header.substr(0, 4), "RF64");
    EXPECT_EQ(LittleEndian(header, 4, 4), 0xFFFFFFFFu);
    EXPECT_EQ(header.substr(12, 8), std::string("ds64\x1c\0\0\0", 8));
    EXPECT_EQ(LittleEndian(header, 20, 8), header.size() + data - 8);
    EXPECT_EQ(LittleEndian(header, 28, 8), data);
    EXPECT_EQ(LittleEndian(header, 36, 8), c.frames);
    EXPECT_EQ(LittleEndian(header, 76, 4), 0xFFFFFFFFu);
  }
}

TEST(WavHeaderTest, FormatIsSixteenBitStereoAt44100Hz) {
  const std::string header = WavHeader(10);
  EXPECT_EQ(header.substr(12, 8), std::string("fmt \x10\0\0\0", 8));
  EXPECT_EQ(LittleEndian(header, 20, 2), 1u);  // PCM
  EXPECT_EQ(LittleEndian(header, 22, 2), 2u);
  EXPECT_EQ(LittleEndian(header, 24, 4), 44100u);
  EXPECT_EQ(LittleEndian(header, 28, 4), 44100u * 4);
  EXPECT_EQ(LittleEndian(header, 32, 2), 4u);
  EXPECT_EQ(LittleEndian(header, 34, 2), 16u);
}

}  // namespace
}  // namespace previews
