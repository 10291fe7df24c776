/*
 * Checks the CRC against known values and reads a finished archive back without a ZIP library. The
 * walk goes from the end record to the central directory, and from each directory record to its
 * local header and data, so a wrong offset or size anywhere makes it fail.
 */
#include "notation/mxl_archive.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace mus::notation {
namespace {

uint32_t Read32(const std::string& bytes, size_t at) {
  uint32_t value = 0;
  for (size_t i = 0; i < 4; ++i)
    value |= uint32_t{static_cast<uint8_t>(bytes.at(at + i))} << (8 * i);
  return value;
}

uint16_t Read16(const std::string& bytes, size_t at) {
  // Two zero bytes are added so that Read32 can also be used on the last two bytes of the archive,
  // where at() would otherwise throw.
  return static_cast<uint16_t>(Read32(bytes + std::string(2, '\0'), at) & 0xFFFF);
}

TEST(MxlArchiveTest, Crc32OfKnownTexts) {
  EXPECT_EQ(Crc32(""), 0u);
  EXPECT_EQ(Crc32("123456789"), 0xCBF43926u);
  EXPECT_EQ(Crc32("The quick brown fox jumps over the lazy dog"), 0x414FA339u);
}

// The archive read back by its central directory, as readers do: three
// stored entries, mimetype first, each at its offset with its CRC.
TEST(MxlArchiveTest, StoredEntriesFoundByTheCentralDirectory) {
  const std::string score = "<score-partwise/>\n";
  const std::string zip = MxlArchive(score, "score.musicxml");
  // An end record without a comment is 22 bytes long.
  const size_t end = zip.size() - 22;
  ASSERT_EQ(Read32(zip, end), 0x06054b50u);
  EXPECT_EQ(Read16(zip, end + 10), 3u);
  size_t entry = Read32(zip, end + 16);
  const char* names[] = {"mimetype", "META-INF/container.xml", "score.musicxml"};
  std::string contents[3];
  for (int i = 0; i < 3; ++i) {
    ASSERT_EQ(Read32(zip, entry), 0x02014b50u);
    EXPECT_EQ(Read16(zip, entry + 10), 0u);  // stored
    const uint32_t crc = Read32(zip, entry + 16);
    const uint32_t size = Read32(zip, entry + 20);
    const uint16_t name_size = Read16(zip, entry + 28);
    const uint32_t local = Read32(zip, entry + 42);
    EXPECT_EQ(zip.substr(entry + 46, name_size), names[i]);
    ASSERT_EQ(Read32(zip, local), 0x04034b50u);
    // The data follows the 30 fixed bytes of the local header, its name and its extra field.
    const size_t data = local + 30 + Read16(zip, local + 26) + Read16(zip, local + 28);
    contents[i] = zip.substr(data, size);
    EXPECT_EQ(Crc32(contents[i]), crc);
    // 46 fixed bytes and the name; the extra field and comment are empty in these records.
    entry += 46 + name_size;
  }
  EXPECT_EQ(contents[0], "application/vnd.recordare.musicxml");
  EXPECT_NE(contents[1].find("<rootfile full-path=\"score.musicxml\""), std::string::npos);
  EXPECT_EQ(contents[2], score);
}

}  // namespace
}  // namespace mus::notation
