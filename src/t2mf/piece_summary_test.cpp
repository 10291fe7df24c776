#include "t2mf/piece_summary.h"

#include <gtest/gtest.h>

#include <string>

namespace t2mf {
namespace {

std::string Tempo(uint32_t microseconds) {
  return {'\xFF',
          0x51,
          0x03,
          static_cast<char>(microseconds >> 16),
          static_cast<char>(microseconds >> 8),
          static_cast<char>(microseconds)};
}

TEST(PieceSummaryTest, CountsNoteOnsWithVelocityAboveZero) {
  PieceSummary summary;
  summary.CountEvent(0, "\x90\x3C\x64");
  summary.CountEvent(0, std::string("\x9F\x3C\x00", 3));
  summary.CountEvent(0, std::string("\x80\x3C\x40", 3));
  summary.CountEvent(0, "\xA0\x3C\x40");
  summary.CountEvent(0, "\x9A\x01\x01");
  EXPECT_EQ(summary.notes(), 2u);
}

TEST(PieceSummaryTest, LengthRoundsToTheNearestSecondHalvesUp) {
  const struct {
    uint32_t end;
    uint64_t seconds;
  } cases[] = {
      {0, 0}, {95, 0}, {96, 1}, {191, 1}, {192, 1}, {287, 1}, {288, 2}, {480 * 60, 150},
  };
  for (const auto& c : cases) {
    PieceSummary summary;  // 500000 us a quarter: 192 ticks of 96 are one second
    summary.CountTrack(c.end);
    EXPECT_EQ(summary.LengthSeconds(96), c.seconds) << c.end;
  }
}

TEST(PieceSummaryTest, LengthFollowsTempoChangesOfEveryTrack) {
  PieceSummary summary;
  summary.CountEvent(480, Tempo(1000000));  // in a later track, out of order
  summary.CountTrack(0);
  summary.CountEvent(240, Tempo(250000));
  summary.CountEvent(5000, Tempo(1));  // after the end: no effect
  summary.CountTrack(960);
  // 240 ticks at 0.5 s, 240 at 0.25 s, 480 at 1 s per quarter of 240 ticks.
  EXPECT_EQ(summary.LengthSeconds(240), 3u);
  EXPECT_EQ(summary.tracks(), 2u);
}

TEST(PieceSummaryTest, SummaryLineShowsMinutesAndTwoDigitSeconds) {
  PieceSummary summary;
  summary.CountEvent(0, "\x90\x3C\x64");
  summary.CountTrack(2 * (61 * 60 + 5));  // division 1: half a second a tick
  EXPECT_EQ(FormatSummary("out.mid", summary, 1), "out.mid: 1 track, 1 note, 61:05");
  summary.CountEvent(0, "\x90\x3C\x64");
  summary.CountTrack(0);
  EXPECT_EQ(FormatSummary("a/b.mid", summary, 1), "a/b.mid: 2 tracks, 2 notes, 61:05");
  EXPECT_EQ(FormatSummary("e.mid", PieceSummary(), 96), "e.mid: 0 tracks, 0 notes, 0:00");
}

}  // namespace
}  // namespace t2mf
