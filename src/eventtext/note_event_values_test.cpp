#include "eventtext/note_event_values.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "eventtext/event_lines.h"
#include "runtime/run_time_error.h"
#include "t2mf/channel_event_scanner.h"

namespace mus {
namespace {

// Every combination of these texts and values is formed into its note line
// and read back by the converter's scanner: wherever the values are plain,
// the scanner must read exactly those values from the text.
TEST(NoteEventValuesTest, PlainValuesAreWhatTheConverterReadsFromTheLine) {
  const std::vector<std::string> channels = {"1", "16", "01",        "0",         "17",
                                             "x", "1 ", "000000001", "0000000001"};
  const std::vector<std::string> pitches = {"C", "c", "C#", "Bb", "b", "E#+", "C-", "Cb-",
                                            "G", "H", "C.", "",   "#", "Cx",  "A",  "B#"};
  const std::vector<float> octaves = {0, 1, 5, 9, 10, 11, -1, 2.5f, 1e6f};
  const std::vector<float> velocities = {0, 100, 127, 128, -1, 64.5f};
  const std::vector<float> times = {0, 960, 9999999, 12.5f, -1, 1e7f};
  size_t plain_lines = 0;
  for (const std::string& channel : channels) {
    for (const std::string& pitch : pitches) {
      for (float octave : octaves) {
        LineBuffer note_text;
        FormNoteText(note_text, channel, pitch, octave);
        for (float velocity : velocities) {
          for (float time : times) {
            LineBuffer line;
            try {
              FormNoteLine(line, time, note_text.text(), velocity);
            } catch (const RunTimeError&) {
              EXPECT_FALSE(PlainEventTime(time)) << time;
              continue;
            }
            const auto status = PlainNoteStatus(channel);
            const auto key = PlainNoteKey(pitch, octave);
            const auto plain_velocity = PlainVelocity(velocity);
            const auto plain_time = PlainEventTime(time);
            if (!status || !key || !plain_velocity || !plain_time) continue;
            ++plain_lines;
            const std::string_view text = WithoutLineEnd(line.text());
            uint32_t read_time = 0;
            t2mf::ChannelEvent event{};
            ASSERT_TRUE(t2mf::ScanChannelEventLine(text, read_time, event)) << text;
            EXPECT_EQ(read_time, *plain_time) << text;
            EXPECT_EQ(event.view(),
                      std::string({static_cast<char>(*status), static_cast<char>(*key),
                                   static_cast<char>(*plain_velocity)}))
                << text;
          }
        }
      }
    }
  }
  // The table must reach the plain form at all for the check to mean anything.
  EXPECT_GT(plain_lines, 0u);
}

// The inline reading of the short texts gives what the general loop gives,
// for every text of up to three bytes from letters, accidentals and other
// bytes, over the octaves at the edges of the keys and of plain digits.
TEST(NoteEventValuesTest, ShortPitchTextsReadAsByTheGeneralLoop) {
  const std::string bytes = {'A', 'B', 'C', 'G', 'H', 'a', 'g',  'h',
                             '#', '+', '-', 'b', 'x', ' ', '\0', '\xA3'};
  const std::vector<float> octaves = {0,  -0.0f, 1,    5,    9,     10,  10.5f,   11,
                                      -1, 0.5f,  1e7f, 1e6f, -1e7f, NAN, INFINITY};
  std::vector<std::string> texts = {""};
  for (size_t begin = 0; texts.back().size() < 3;) {
    const size_t end = texts.size();
    for (size_t i = begin; i < end; ++i) {
      for (char c : bytes) texts.push_back(texts[i] + c);
    }
    begin = end;
  }
  texts.push_back("C##-");
  for (const std::string& text : texts) {
    for (float octave : octaves) {
      EXPECT_EQ(PlainNoteKey(text, octave), PlainNoteKeyOfAnyLength(text, octave))
          << '"' << text << "\" " << octave;
    }
  }
}

TEST(NoteEventValuesTest, NamesTheKeyAndStatusOfPlainTexts) {
  EXPECT_EQ(PlainNoteKey("C", 5), 60);
  EXPECT_EQ(PlainNoteKey("C-", 1), 11);  // C flat in octave 1, as the converter reads "C-1"
  EXPECT_EQ(PlainNoteKey("g", 10), 127);
  EXPECT_EQ(PlainNoteKey("G#", 10), std::nullopt);  // 128
  EXPECT_EQ(PlainNoteKey("C", -1), std::nullopt);
  EXPECT_EQ(PlainNoteKey("C--------------", 11), 118);  // more flats than the inline reading
  EXPECT_EQ(PlainNoteStatus("16"), 0x9F);
  EXPECT_EQ(PlainNoteStatus("0000000001"), std::nullopt);  // more digits than read at once
}

}  // namespace
}  // namespace mus
