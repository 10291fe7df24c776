/*
 * Writes each text to a temporary file, reads it back through a LineReader and compares the
 * result, at every size in kBlockSizes. ReadLines() goes by Next() alone; ReadWholeLines() drains
 * NextLines() first and then asks Next() for an unterminated last line. Both end by checking that
 * no read failed, which the last test provokes.
 */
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
  // The reader works on the descriptor, past stdio, so the bytes must leave the stream's buffer
  // first. Writing left the offset at the end, where the reader would find nothing.
  std::fflush(file);
  lseek(fileno(file), 0, SEEK_SET);
  return file;
}

// Block sizes to read in: the least, odd ones, and 0 for the one the
// reader picks for the file.
constexpr size_t kBlockSizes[] = {2, 3, 77, 4096, 0};

LineReader ReaderOf(FILE* file, size_t block_size) {
  // The descriptor still belongs to `file`, so callers close that only after the last read.
  return block_size == 0 ? LineReader(fileno(file)) : LineReader(fileno(file), block_size);
}

// What NextLines() hands out, each run ending in an LF, joined; then the
// last line that Next() gives after them, if any.
std::vector<std::string> ReadWholeLines(const std::string& content, size_t block_size = 0) {
  FILE* file = FileOf(content);
  LineReader reader = ReaderOf(file, block_size);
  std::string whole;
  std::string_view lines;
  while (reader.NextLines(lines)) {
    EXPECT_TRUE(lines.ends_with('\n'));
    // Copied at once, as the next call ends the view's validity.
    whole += lines;
  }
  // The joined text goes in even when empty, so empty content gives {""} here but {} from
  // ReadLines().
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
std::vector<std::string> ReadLines(const std::string& content, size_t block_size = 0) {
  FILE* file = FileOf(content);
  LineReader reader = ReaderOf(file, block_size);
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

// Only one CR goes with the LF: "x\ry\r\r\n" keeps "x\ry\r". The explicit lengths carry the text
// past its NUL.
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
  for (const size_t block_size : kBlockSizes) {
    for (const auto& c : cases) {
      EXPECT_EQ(ReadLines(c.content, block_size), c.lines)
          << c.content << " in blocks of " << block_size;
    }
  }
}

TEST(LineReaderTest, HandsOutWholeLinesAtOnceThenTheLastWithoutItsEnd) {
  // Far longer than the largest fixed block, 4096, so the buffer has to grow while it holds an
  // unfinished line.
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
  for (const size_t block_size : kBlockSizes) {
    for (const auto& c : cases) {
      EXPECT_EQ(ReadWholeLines(c.content, block_size), c.read)
          << c.content.size() << " in blocks of " << block_size;
    }
  }
}

TEST(LineReaderTest, ReadsLinesAcrossAndLongerThanItsBlocks) {
  const std::string long_line(700000, 'x');
  Lines expected;
  std::string content;
  for (int i = 0; i < 40000; ++i) {
    // Expected without the line end, which only the content gets.
    expected.push_back(std::to_string(i) + " On ch=1 note=60 vol=1");
    content += expected.back() + "\r\n";
  }
  expected.push_back(long_line);
  content += long_line + "\n";
  expected.push_back("end");
  content += "end";
  for (const size_t block_size : kBlockSizes) {
    EXPECT_EQ(ReadLines(content, block_size), expected) << "in blocks of " << block_size;
  }
}

TEST(LineReaderTest, ReportsAFailedRead) {
  // No open file has descriptor -1, so the constructor must cope with it before the read fails.
  // Next() returns false at a normal end too; only the errno tells them apart.
  LineReader reader(-1);
  std::string_view line;
  EXPECT_FALSE(reader.Next(line));
  EXPECT_EQ(reader.error_number(), EBADF);
}

}  // namespace
}  // namespace t2mf
