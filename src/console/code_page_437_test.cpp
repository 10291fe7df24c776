#include "console/code_page_437.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace mus {
namespace {

// Every byte has a character of its own, and that character gives the byte
// back: nothing shown on the terminal is ambiguous, and any shown character
// can be typed back into the byte it stands for.
TEST(CodePage437, EveryByteRoundTrips) {
  std::set<char32_t> seen;
  for (int byte = 0; byte < 256; ++byte) {
    char32_t character = Cp437Character(static_cast<unsigned char>(byte));
    EXPECT_TRUE(seen.insert(character).second) << "byte " << byte;
    EXPECT_EQ(Cp437Byte(character), byte) << "byte " << byte;
  }
}

TEST(CodePage437, PrintableAsciiIsItself) {
  for (char32_t c = 0x20; c < 0x7F; ++c) {
    EXPECT_EQ(Cp437Character(static_cast<unsigned char>(c)), c);
  }
}

// Anchors in every part of the table, each in the UTF-8 the terminal gets.
TEST(CodePage437, GlyphsInUtf8) {
  struct Case {
    unsigned char byte;
    std::string utf8;
  };
  const Case kCases[] = {
      {0x00, "\u2007"}, {0x01, "☺"},      {0x07, "•"}, {0x0A, "◙"}, {0x0D, "♪"}, {0x1B, "←"},
      {0x1F, "▼"},      {0x20, " "},      {0x41, "A"}, {0x7E, "~"}, {0x7F, "⌂"}, {0x80, "Ç"},
      {0x82, "é"},      {0x9E, "₧"},      {0x9F, "ƒ"}, {0xA9, "⌐"}, {0xB0, "░"}, {0xC3, "├"},
      {0xDB, "█"},      {0xE1, "ß"},      {0xE6, "µ"}, {0xEE, "ε"}, {0xF9, "∙"}, {0xFA, "·"},
      {0xFE, "■"},      {0xFF, "\u00a0"},
  };
  for (const Case& c : kCases) EXPECT_EQ(Cp437Utf8(c.byte), c.utf8) << "byte " << int{c.byte};
}

TEST(CodePage437, CharactersOutsideHaveNoByte) {
  for (char32_t character : {U'\0', U'\a', U'\x1b', U'\x7f', U'€', U'ā', U'β', U'\u00e3',
                             U'\U0001F600', char32_t{0xD800}, char32_t{0x110000}}) {
    EXPECT_EQ(Cp437Byte(character), std::nullopt) << std::hex << uint32_t{character};
  }
}

}  // namespace
}  // namespace mus
