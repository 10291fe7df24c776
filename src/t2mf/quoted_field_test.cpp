/*
 * Compares Quoted() with raw string literals, in which a backslash stands for itself, so the
 * expected text reads as a message would show it.
 */
#include "t2mf/quoted_field.h"

#include <gtest/gtest.h>

#include <string>

namespace t2mf {
namespace {

TEST(QuotedFieldTest, EscapesEveryByteThatIsNotPrintableAscii) {
  const struct {
    // A std::string, so that a field can hold a zero byte when its length is given.
    std::string field;
    const char* quoted;
  } cases[] = {
      {"", R"("")"},
      {"ch=17", R"("ch=17")"},
      {" ~\"abc\"", R"(" ~"abc"")"},
      {"a\tb\nc\rd", R"("a\tb\nc\rd")"},
      {std::string("x\0y", 3), R"("x\x00y")"},
      {"\x01\x1a\x1f\x7f", R"("\x01\x1a\x1f\x7f")"},
      {"\xef\xbb\xbfMFile", R"("\xef\xbb\xbfMFile")"},
      {"\x80\xff", R"("\x80\xff")"},
      {"C:\\MELDAK\\", R"("C:\\MELDAK\\")"},
      {"\\x41", R"("\\x41")"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Quoted(c.field), c.quoted) << c.quoted;
  }
}

}  // namespace
}  // namespace t2mf
