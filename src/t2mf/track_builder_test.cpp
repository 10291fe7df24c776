/*
 * Feeds events to a TrackBuilder and compares what Finish() leaves with expected lists of times
 * and bytes. Finished() copies each event out of the byte store into a Written, so that the lists
 * compare by content and not by offset.
 */
#include "t2mf/track_builder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace t2mf {
namespace {

std::string NoteOn(int channel, int note, int velocity) {
  return {static_cast<char>(0x90 | channel), static_cast<char>(note), static_cast<char>(velocity)};
}

std::string NoteOff(int channel, int note) {
  return {static_cast<char>(0x80 | channel), static_cast<char>(note), 0};
}

// The length is given because the last byte is zero and would otherwise end the string early.
const std::string kEndOfTrack("\xFF\x2F\x00", 3);

struct Written {
  uint32_t time;
  std::string bytes;
  bool operator==(const Written&) const = default;
};

// GoogleTest calls this to show a Written when a comparison fails.
void PrintTo(const Written& event, std::ostream* out) {
  *out << event.time << ":";
  for (char c : event.bytes) {
    *out << " " << std::hex << (static_cast<int>(c) & 0xFF) << std::dec;
  }
}

// Finish() appends events to the track, so call this once for each Start().
std::vector<Written> Finished(TrackBuilder& track) {
  track.Finish();
  std::vector<Written> written;
  for (const TrackEvent& event : track.events()) {
    written.push_back({event.time, std::string(track.bytes().substr(event.offset, event.size))});
  }
  return written;
}

TEST(TrackBuilderTest, OrdersByTimeKeepingFileOrderForEqualTimes) {
  TrackBuilder track;
  // The notes have velocity 0, which counts as a note off, so no closing events are added to the
  // expected list.
  track.Start();
  track.AddEvent(480, NoteOn(0, 60, 0));
  track.AddEvent(479, NoteOn(1, 62, 0));
  track.AddEvent(480, NoteOn(0, 64, 0));
  track.AddEvent(0, NoteOn(2, 1, 0));
  track.AddEvent(479, NoteOn(1, 63, 0));
  const std::vector<Written> expected = {
      {0, NoteOn(2, 1, 0)},    {479, NoteOn(1, 62, 0)}, {479, NoteOn(1, 63, 0)},
      {480, NoteOn(0, 60, 0)}, {480, NoteOn(0, 64, 0)}, {480, kEndOfTrack},
  };
  EXPECT_EQ(Finished(track), expected);
}

TEST(TrackBuilderTest, EndsAtTheLaterOfMetaTrkEndAndTheLastEvent) {
  const struct {
    uint32_t meta_end;
    uint32_t last_event;
    uint32_t end;
  } cases[] = {{180, 60, 180}, {0, 60, 60}, {60, 60, 60}};
  for (const auto& c : cases) {
    TrackBuilder track;
    track.Start();
    track.AddEvent(c.last_event, NoteOn(0, 60, 0));
    track.SetEndTime(c.meta_end);
    EXPECT_EQ(Finished(track).back(), (Written{c.end, kEndOfTrack})) << c.meta_end;
    EXPECT_EQ(track.end_time(), c.end);
  }
}

TEST(TrackBuilderTest, EmptyTrackGetsOnlyTheEndOfTrack) {
  TrackBuilder track;
  track.Start();
  track.SetEndTime(96);
  EXPECT_EQ(Finished(track), (std::vector<Written>{{96, kEndOfTrack}}));
}

// Whether a note sounds is judged in time order, not in the order of the calls: the note on of key
// 64 is added last but lies at time 0, before its note off at 40.
TEST(TrackBuilderTest, ClosesOnlyNotesStillSoundingAtTheEnd) {
  TrackBuilder track;
  track.Start();
  track.AddEvent(0, NoteOn(0, 60, 100));  // ended by velocity 0
  track.AddEvent(10, NoteOn(0, 60, 0));
  track.AddEvent(0, NoteOn(0, 62, 100));  // ended by a note off
  track.AddEvent(10, NoteOff(0, 62));
  track.AddEvent(20, NoteOn(0, 60, 90));  // sounds again after its end
  track.AddEvent(5, NoteOn(3, 70, 80));   // never ended, other channel
  track.AddEvent(30, NoteOff(3, 71));     // a note that never sounded
  track.AddEvent(40, NoteOff(0, 64));
  track.AddEvent(0, NoteOn(0, 64, 1));  // ended earlier in the file, later in time
  track.SetEndTime(50);
  const std::vector<Written> written = Finished(track);
  // The last three events are the two note offs, ordered by channel, and the end of track; the
  // sizes checked below are the nine events added here plus those three.
  const std::vector<Written> tail(written.end() - 3, written.end());
  const std::vector<Written> expected = {
      {50, NoteOff(0, 60)}, {50, NoteOff(3, 70)}, {50, kEndOfTrack}};
  EXPECT_EQ(tail, expected);
  EXPECT_EQ(written.size(), 9u + 3u);
}

TEST(TrackBuilderTest, StartForgetsThePreviousTrack) {
  TrackBuilder track;
  track.Start();
  // Leaves a sounding note and an end time of 900 behind; either would show in the second track if
  // Start() kept it.
  track.AddEvent(500, NoteOn(0, 60, 100));
  track.SetEndTime(900);
  track.Finish();
  track.Start();
  track.AddEvent(5, NoteOn(0, 61, 0));
  EXPECT_EQ(Finished(track), (std::vector<Written>{{5, NoteOn(0, 61, 0)}, {5, kEndOfTrack}}));
}

}  // namespace
}  // namespace t2mf
