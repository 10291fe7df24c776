/*
 * Checks the chunk bytes against literals written out by hand, with explicit lengths because the
 * data holds zero bytes.
 */
#include "t2mf/smf_writer.h"

#include <gtest/gtest.h>

#include <string>

namespace t2mf {
namespace {

TEST(SmfWriterTest, HeaderChunkIsBigEndian) {
  std::string out;
  AppendHeaderChunk(1, 0x0102, 480, out);
  EXPECT_EQ(out, std::string("MThd\0\0\0\x06\0\x01\x01\x02\x01\xE0", 14));
  EXPECT_EQ(out.size(), kHeaderChunkSize);
}

TEST(SmfWriterTest, TrackChunkUsesDeltasAndRunningStatus) {
  const std::string bytes(
      "\x90\x3C\x64"   // 0: note on
      "\x90\x3C\x00"   // 1: same status, left out
      "\xFF\x06\x01m"  // 2: meta, cancels running status
      "\x90\x3E\x64"   // 3: status written again
      "\x80\x3E\x00"   // 4: other status
      "\xFF\x2F\x00",  // 5: end of track
      19);
  // The deltas are 0, 200, 0, 16384, 0 and 0. 200 is 1 * 128 + 72, written 81 48, and 16384 takes
  // three bytes, 81 80 00.
  const std::vector<TrackEvent> events = {
      {0, 0, 3}, {200, 3, 3}, {200, 6, 4}, {16584, 10, 3}, {16584, 13, 3}, {16584, 16, 3},
  };
  // Text already in the output must stay in front of the chunk, and the length 0x1B must count the
  // 27 body bytes alone.
  std::string out = "x";
  ASSERT_TRUE(AppendTrackChunk(events, bytes, out));
  const std::string body(
      "\x00\x90\x3C\x64"
      "\x81\x48\x3C\x00"
      "\x00\xFF\x06\x01m"
      "\x81\x80\x00\x90\x3E\x64"
      "\x00\x80\x3E\x00"
      "\x00\xFF\x2F\x00",
      27);
  EXPECT_EQ(out, "xMTrk" + std::string("\0\0\0\x1B", 4) + body);
}

}  // namespace
}  // namespace t2mf
