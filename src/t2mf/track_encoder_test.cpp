#include "t2mf/track_encoder.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "t2mf/smf_writer.h"
#include "t2mf/track_builder.h"

namespace t2mf {
namespace {

struct Event {
  uint32_t time;
  std::string bytes;
};

// Events such as a text holds: mostly notes on few keys, so that notes are
// left sounding; program changes, pressure and meta events of every length
// between them; times that rise, stay, or now and then step back.
std::vector<Event> RandomEvents(uint32_t seed, bool step_back) {
  std::mt19937 dice(seed);
  const auto below = [&](uint32_t limit) { return static_cast<uint32_t>(dice() % limit); };
  std::vector<Event> events;
  uint32_t time = 0;
  for (uint32_t count = below(300); count > 0; --count) {
    time += below(4) == 0 ? 0 : below(1000);
    if (step_back && below(20) == 0) {
      time -= below(time + 1);
    }
    const auto channel = static_cast<char>(below(3));
    std::string bytes;
    switch (below(6)) {
      case 0:
        bytes = {static_cast<char>(0xC0 | channel), static_cast<char>(below(128))};
        break;
      case 1:
        bytes = {static_cast<char>(0xE0 | channel), static_cast<char>(below(128)), 0x40};
        break;
      case 2:
        bytes = {'\xFF', 0x01, static_cast<char>(below(3))};
        bytes += std::string(static_cast<size_t>(bytes[2]), 'x');
        break;
      default:
        bytes = {static_cast<char>((below(2) == 0 ? 0x90 : 0x80) | channel),
                 static_cast<char>(60 + below(4)), static_cast<char>(below(3) * 40)};
    }
    events.push_back({time, bytes});
  }
  return events;
}

// The chunk TrackBuilder and AppendTrackChunk() make of `events`.
std::string SortedChunk(const std::vector<Event>& events, uint32_t meta_end) {
  TrackBuilder builder;
  builder.Start();
  for (const Event& event : events) {
    builder.AddEvent(event.time, event.bytes);
  }
  builder.SetEndTime(meta_end);
  builder.Finish();
  std::string chunk;
  EXPECT_TRUE(AppendTrackChunk(builder.events(), builder.bytes(), chunk));
  return chunk;
}

// Channel events of three bytes or fewer go in by either way.
void Add(TrackEncoder& encoder, const Event& event, bool as_channel_event) {
  if (as_channel_event && static_cast<uint8_t>(event.bytes[0]) < 0xF0) {
    ChannelEvent channel{
        {event.bytes[0], event.bytes[1], event.bytes.size() > 2 ? event.bytes[2] : '\0'},
        static_cast<uint8_t>(event.bytes.size())};
    encoder.AddChannelEvent(event.time, channel);
  } else {
    encoder.AddEvent(event.time, event.bytes);
  }
}

// One encoder for track after track, in order or not: every chunk is the
// one the sorting writer makes.
TEST(TrackEncoderTest, WritesTheChunkThatTheSortingWriterWrites) {
  TrackEncoder encoder;
  for (uint32_t seed = 0; seed < 400; ++seed) {
    const bool step_back = seed % 3 == 0;
    const std::vector<Event> events = RandomEvents(seed, step_back);
    const uint32_t meta_end = seed % 2 == 0 ? 0 : 200000;
    encoder.Start();
    for (const Event& event : events) {
      Add(encoder, event, seed % 4 < 2);
    }
    encoder.SetEndTime(meta_end);
    ASSERT_TRUE(encoder.Finish());
    EXPECT_EQ(encoder.chunk(), SortedChunk(events, meta_end)) << seed;
    uint32_t end = meta_end;
    for (const Event& event : events) {
      end = std::max(end, event.time);
    }
    EXPECT_EQ(encoder.end_time(), end) << seed;
  }
}

}  // namespace
}  // namespace t2mf
