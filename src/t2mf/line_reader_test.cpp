#include "t2mf/line_reader.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

namespace t2mf {
namespace {

// A temporary file holding `content`, read from its start.
FILE* FileOf(const std::string& content) {
  FILE* file = std::tmpfile();
  EXPECT_NE(file, nullptr);
  EXPECT_EQ(std::fwrite(content.data(), 1, content.size(), file), content.size());
  std::fflush(file);
  lseek(fileno(file), 0, SEEK_SET);
  return file;
}

// What NextLines() hands out, each run ending in an LF, joined; then the
// last line that Next() gives after them, if any.
std::vector<std::string> ReadWholeLines(const std::string& content) {
  FILE* file = FileOf(content);
  LineReader reader(fileno(file));
  std::string whole;
  std::string_view lines;
  while (reader.NextLines(lines)) {
    EXPECT_TRUE(lines.ends_with('\n'));
    whole += lines;
  }
  std::vector<std::string> read = {whole};
  std::string_view line;
  while (reader.Next(line)) {
    read.emplace_back(line);
  }
  EXPECT_EQ(reader.error_number(), 0);
  std::fclose(file);
  return read;
}

// All lines of `content`, read back through a temporary file.
std::vector<std::string> ReadLines(const std::string& content) {
  FILE* file = FileOf(content);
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

TEST(LineReaderTest, HandsOutWholeLinesAtOnceThenTheLastWithoutItsEnd) {
  const std::string long_line(700000, 'x');
  std::string lines;
  for (int i = 0; i < 40000; ++i) {
    lines += std::to_string(i) + " On ch=1 note=60 vol=1\r\n";
  }
  lines += long_line + "\n";
  const struct {
    std::string content;
    std::vector<std::string> read;
  } cases[] = {
      {"", {""}},
      {"a\r\nb\n", {"a\r\nb\n"}},
      {"a\nlast\r", {"a\n", "last"}},
      {lines + "end", {lines, "end"}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ReadWholeLines(c.content), c.read) << c.content.size();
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
