#include "t2mf/note_on_run.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "t2mf/note_on_cases.h"

namespace t2mf {
namespace {

using note_on_cases::InBlock;
using note_on_cases::kRefusedLines;
using note_on_cases::kTakenLines;

constexpr std::string_view kEnds[] = {"\n", "\r\n"};

// What one reading made of a line: where it ends (-1 when refused), and the
// time and event stored.
struct Reading {
  std::ptrdiff_t size = -1;
  uint32_t time = 7;
  std::string bytes = "ab";
};

Reading ReadAlone(const std::string& block) {
  Reading reading;
  ChannelEvent event{{'a', 'b', 'c'}, 2};
  if (const char* after = ScanNoteOnLine(block.data(), reading.time, event)) {
    reading.size = after - block.data();
  }
  reading.bytes = event.view();
  return reading;
}

Reading ReadInRun(NoteOnRun& run, const std::string& block) {
  Reading reading;
  ChannelEvent event{{'a', 'b', 'c'}, 2};
  if (const char* after = run.Scan(block.data(), reading.time, event)) {
    reading.size = after - block.data();
  }
  reading.bytes = event.view();
  return reading;
}

// The run's reading of a line spelt like the last, with the velocity
// spelling that the lines before it left; the size is -1 when refused.
Reading ReadSpeltLikeLast(const NoteOnRun& run, const std::string& block,
                          NoteOnRun::VelocitySpelling& last_velocity) {
  Reading reading;
  uint32_t key = 0;
  uint32_t velocity = 0;
  NoteOnRun::NoteSpelling spelling;
  const char* after = run.cr_lf() ? run.ScanSpeltLikeLast<true>(block.data(), reading.time, key,
                                                                velocity, spelling, last_velocity)
                                  : run.ScanSpeltLikeLast<false>(block.data(), reading.time, key,
                                                                 velocity, spelling, last_velocity);
  if (after != nullptr) {
    reading.size = after - block.data();
    const char event[] = {run.status(), static_cast<char>(key), static_cast<char>(velocity)};
    reading.bytes = std::string(event, 3);
  }
  return reading;
}

// After any line taken before it, or none, a run reads each line as the
// single line reading does: the same lines taken, the same values; so does
// its reading of lines spelt like the last, after the velocity of the line
// before.
TEST(NoteOnRunTest, ReadsEveryLineAsTheSingleLineReadingAfterAnyOther) {
  std::vector<std::string> lines;
  for (std::string_view end : kEnds) {
    for (std::string_view line : kTakenLines) lines.push_back(InBlock(line, end));
    for (std::string_view line : kRefusedLines) lines.push_back(InBlock(line, end));
  }
  std::vector<std::string> before = {""};
  for (std::string_view end : kEnds) {
    for (std::string_view line : kTakenLines) before.push_back(InBlock(line, end));
  }
  for (const std::string& last : before) {
    for (const std::string& line : lines) {
      NoteOnRun run;
      if (!last.empty()) {
        ChannelEvent event{};
        uint32_t time = 0;
        ASSERT_NE(run.Scan(last.data(), time, event), nullptr) << last;
      }
      const Reading alone = ReadAlone(line);
      NoteOnRun::VelocitySpelling last_velocity;
      if (!last.empty()) {
        ASSERT_NE(ReadSpeltLikeLast(run, last, last_velocity).size, -1) << last;
      }
      const Reading spelt_alike = ReadSpeltLikeLast(run, line, last_velocity);
      if (spelt_alike.size != -1) {
        EXPECT_EQ(spelt_alike.size, alone.size) << last << " then " << line;
        EXPECT_EQ(spelt_alike.time, alone.time) << last << " then " << line;
        EXPECT_EQ(spelt_alike.bytes, alone.bytes) << last << " then " << line;
      }
      const Reading in_run = ReadInRun(run, line);
      EXPECT_EQ(in_run.size, alone.size) << last << " then " << line;
      EXPECT_EQ(in_run.time, alone.time) << last << " then " << line;
      EXPECT_EQ(in_run.bytes, alone.bytes) << last << " then " << line;
    }
  }
}

// The lines spelt like the last one taken, the same channel and line end,
// go the short way, every field at its edges.
TEST(NoteOnRunTest, TakesLinesSpeltLikeTheLastAsTheGeneralParserReadsThem) {
  for (std::string_view end : kEnds) {
    NoteOnRun run;
    ChannelEvent first{};
    uint32_t first_time = 0;
    const std::string last = InBlock("5 On ch=10 note=C5 vol=100", end);
    ASSERT_NE(run.Scan(last.data(), first_time, first), nullptr);
    for (std::string_view line : {
             "0 On ch=10 note=C0 vol=0",
             "1 On ch=10 note=C#0 vol=1",
             "9999999 On ch=10 note=G9 vol=127",
             "0000007 On ch=10 note=B#9 vol=099",
             "12 On ch=10 note=Eb5 vol=64",
             "123 On ch=10 note=D+4 vol=10",
             "1234 On ch=10 note=F#4 vol=9",
         }) {
      const std::string block = InBlock(line, end);
      uint32_t time = 0;
      uint32_t key = 0;
      uint32_t velocity = 0;
      const char* after = run.ScanLikeLast(block.data(), time, key, velocity);
      ASSERT_NE(after, nullptr) << line;
      EXPECT_EQ(after - block.data(), static_cast<std::ptrdiff_t>(line.size() + end.size()));
      const char event[] = {run.status(), static_cast<char>(key), static_cast<char>(velocity)};
      note_on_cases::ExpectGeneralParserReads(line, time, std::string_view(event, 3));
    }
  }
}

// The note off after a note on, read without reading its note, reads as
// the single line reading does wherever it takes a line; and it takes the
// note off that mus writes after each note on.
TEST(NoteOnRunTest, TakesTheNoteOffAfterANoteOnAsTheSingleLineReading) {
  for (std::string_view end : kEnds) {
    for (std::string_view on : kTakenLines) {
      const std::string on_line(on);
      const std::string on_block = InBlock(on_line, end);
      NoteOnRun run;
      ChannelEvent event{};
      uint32_t time = 0;
      ASSERT_NE(run.Scan(on_block.data(), time, event), nullptr) << on_line;
      uint32_t key = 0;
      uint32_t velocity = 0;
      NoteOnRun::NoteSpelling spelling;
      NoteOnRun::VelocitySpelling last_velocity;
      const bool cr_lf = end == "\r\n";
      const char* taken = cr_lf ? run.ScanSpeltLikeLast<true>(on_block.data(), time, key, velocity,
                                                              spelling, last_velocity)
                                : run.ScanSpeltLikeLast<false>(on_block.data(), time, key, velocity,
                                                               spelling, last_velocity);
      ASSERT_NE(taken, nullptr) << on_line;
      // The note off mus writes, and every way of missing it by a byte.
      const std::string front = on_line.substr(0, on_line.rfind('=') + 1);
      const std::string middle = front.substr(front.find(' '));
      const std::string off = front + "0";
      std::vector<std::string> lines = {off,
                                        "9999999" + middle + "0",
                                        "0" + middle + "0",
                                        "10000000" + middle + "0",
                                        front + "00",
                                        front + "0 ",
                                        front + "1",
                                        front + "0\r",
                                        front.substr(1) + "0"};
      for (size_t i = 0; i < off.size(); ++i) {
        lines.push_back(off.substr(0, i) + ":" + off.substr(i + 1));
      }
      for (const char* other_name : {"C5", "C#5", "D-5", "C-1", "B#9", "G9", "F#4"}) {
        lines.push_back(front.substr(0, front.find("note=") + 5) + other_name + " vol=0");
      }
      lines.insert(lines.end(), std::begin(kTakenLines), std::end(kTakenLines));
      lines.insert(lines.end(), std::begin(kRefusedLines), std::end(kRefusedLines));
      for (const std::string& line : lines) {
        const std::string block = InBlock(line, end);
        uint32_t off_time = 7;
        const char* after = cr_lf ? run.ScanNoteOffOf<true>(block.data(), spelling, off_time)
                                  : run.ScanNoteOffOf<false>(block.data(), spelling, off_time);
        if (line == off) {
          ASSERT_NE(after, nullptr) << on_line << " then " << line;
        }
        if (after == nullptr) {
          EXPECT_EQ(off_time, 7u) << line;
          continue;
        }
        const Reading alone = ReadAlone(block);
        const char off_event[] = {run.status(), static_cast<char>(key), 0};
        EXPECT_EQ(after - block.data(), alone.size) << on_line << " then " << line;
        EXPECT_EQ(off_time, alone.time) << on_line << " then " << line;
        EXPECT_EQ(std::string(off_event, 3), alone.bytes) << on_line << " then " << line;
      }
    }
  }
}

}  // namespace
}  // namespace t2mf
