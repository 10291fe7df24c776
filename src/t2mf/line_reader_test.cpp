#include "t2mf/line_reader.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

namespace t2mf {
namespace {

// All lines of `content`, read back through a temporary file.
std::vector<std::string> ReadLines(const std::string& content) {
  FILE* file = std::tmpfile();
  EXPECT_NE(file, nullptr);
  EXPECT_EQ(std::fwrite(content.data(), 1, content.size(), file), content.size());
  std::fflush(file);
  lseek(fileno(file), 0, SEEK_SET);
  LineReader reader(fileno(file));
  std::vector<std::string> lines;
  std::string_view line;
  while (reader.Next(line)) {
    lines.emplace_back(line);
  }
  EXPECT_EQ(reader.error_number(), 0);
  std::fclose(file);
  return lines;
}

using Lines = std::vector<std::string>;

TEST(LineReaderTest, SplitsAtLfAndDropsTheCrBeforeIt) {
  const struct {
    std::string content;
    Lines lines;
  } cases[] = {
      {"", {}},
      {"\n", {""}},
      {"a\r\nb\n", {"a", "b"}},
      {"a\r\n\r\nb", {"a", "", "b"}},
      {"last\r", {"last"}},
      {"x\ry\r\r\n", {"x\ry\r"}},
      {std::string("n\0ul\n", 5), {std::string("n\0ul", 4)}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ReadLines(c.content), c.lines) << c.content;
  }
}

TEST(LineReaderTest, ReadsLinesAcrossAndLongerThanItsBlocks) {
  const std::string long_line(700000, 'x');
  Lines expected;
  std::string content;
  for (int i = 0; i < 40000; ++i) {
    expected.push_back(std::to_string(i) + " On ch=1 note=60 vol=1");
    content += expected.back() + "\r\n";
  }
  expected.push_back(long_line);
  content += long_line + "\n";
  expected.push_back("end");
  content += "end";
  EXPECT_EQ(ReadLines(content), expected);
}

TEST(LineReaderTest, ReportsAFailedRead) {
  LineReader reader(-1);
  std::string_view line;
  EXPECT_FALSE(reader.Next(line));
  EXPECT_EQ(reader.error_number(), EBADF);
}

}  // namespace
}  // namespace t2mf
