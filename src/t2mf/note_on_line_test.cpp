#include "t2mf/note_on_line.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "t2mf/note_on_cases.h"

namespace t2mf {
namespace {

using note_on_cases::ExpectGeneralParserReads;
using note_on_cases::InBlock;
using note_on_cases::kRefusedLines;
using note_on_cases::kTakenLines;

// Every line the fast reading takes, the general parser reads the same.
TEST(NoteOnLineTest, TakesMusFormAsTheGeneralParserReadsIt) {
  for (std::string_view line : kTakenLines) {
    for (std::string_view end : {"\n", "\r\n"}) {
      const std::string block = InBlock(line, end);
      uint32_t time = 0;
      ChannelEvent event{};
      const char* after = ScanNoteOnLine(block.data(), time, event);
      ASSERT_NE(after, nullptr) << line;
      EXPECT_EQ(after - block.data(), static_cast<std::ptrdiff_t>(line.size() + end.size()));
      ExpectGeneralParserReads(line, time, event.view());
    }
  }
}

// Just past each edge, and every other spelling, is the general scanner's
// to read or refuse.
TEST(NoteOnLineTest, LeavesEveryOtherLineToTheGeneralScanner) {
  for (std::string_view line : kRefusedLines) {
    const std::string block = InBlock(line, "\n");
    uint32_t time = 7;
    ChannelEvent event{{'a', 'b', 'c'}, 2};
    EXPECT_EQ(ScanNoteOnLine(block.data(), time, event), nullptr) << '"' << line << '"';
    EXPECT_EQ(time, 7u) << line;
    EXPECT_EQ(event.view(), "ab") << line;
  }
}

}  // namespace
}  // namespace t2mf
