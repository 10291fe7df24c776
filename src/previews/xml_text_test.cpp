/*
 * Compares the escaped text with exact UTF-8 bytes for plain ASCII, markup characters, high bytes
 * and control bytes.
 */
#include "previews/xml_text.h"

#include <gtest/gtest.h>

#include <string>

namespace previews {
namespace {

TEST(XmlTextTest, AnyBytesBecomeEscapedUtf8) {
  const struct {
    // A std::string rather than a C string, so that a case can hold a zero byte and its full
    // length.
    std::string bytes;
    std::string text;
  } kCases[] = {
      {"VOICE1: TUNE", "VOICE1: TUNE"},
      {"<a & \"b\" 'c'>", "&lt;a &amp; &quot;b&quot; &apos;c&apos;&gt;"},
      {"\x81"
       "ber",
       "\xC3\xBC"
       "ber"},                                               // code page 437: u umlaut
      {"\xB0\xDB\xFF", "\xE2\x96\x91\xE2\x96\x88\xC2\xA0"},  // shade, block, no-break space
      {std::string("\0\r\x1A\x7F", 4), "\xE2\x90\x80\xE2\x90\x8D\xE2\x90\x9A\xE2\x90\xA1"},
  };
  for (const auto& c : kCases) {
    EXPECT_EQ(XmlText(c.bytes), c.text) << c.bytes;
  }
}

}  // namespace
}  // namespace previews
