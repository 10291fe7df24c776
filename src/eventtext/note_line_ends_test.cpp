/*
 * Compares the kept line ends, set behind a time by FormTimedLine, with whole lines built the
 * general way from the same note. A text kept for one note but returned for another therefore
 * shows as a differing line. Literal lines then fix the format itself and the times that must
 * fail.
 */
#include "eventtext/note_line_ends.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "eventtext/event_lines.h"
#include "runtime/failure_of.h"

namespace mus {
namespace {

// The lines as FormNoteText and FormNoteLine make them, the general way.
std::string NoteOnLine(float time, std::string_view channel, std::string_view pitch, float octave,
                       float velocity) {
  LineBuffer note_text;
  FormNoteText(note_text, channel, pitch, octave);
  LineBuffer line;
  FormNoteLine(line, time, note_text.text(), velocity);
  return std::string(line.text());
}

std::string NoteOffLine(float time, std::string_view channel, std::string_view pitch,
                        float octave) {
  LineBuffer note_text;
  FormNoteText(note_text, channel, pitch, octave);
  LineBuffer line;
  FormNoteOffLine(line, time, note_text.text());
  return std::string(line.text());
}

std::string Timed(float time, std::string_view line_end) {
  LineBuffer line;
  FormTimedLine(line, time, line_end);
  return std::string(line.text());
}

// Far more notes than are kept, asked for again and again in changing
// orders: every answer is the note's own, whichever notes it displaced.
TEST(NoteLineEndsTest, EveryNoteGetsItsOwnTexts) {
  // The last pitch has 40 bytes, over the limit of 16, so it takes the path that keeps nothing.
  // The other eight give 8 * 8 * 6 = 384 notes, enough to start the table of 128 afresh several
  // times in the first round.
  const std::vector<std::string> pitches = {
      "C", "C#", "D-", "A", "B", "", "E.", "F##", std::string(40, 'G')};
  // 0 and -0.0f compare equal but differ in their bits, so they are kept as two notes.
  const std::vector<float> octaves = {0, 1, 5, 9, -0.0f, 10, 1.5f, 1e7f};
  const std::vector<float> velocities = {0, 100, 127, 64.5f, -1, 3.4028235e38f};
  for (std::string_view channel : {"1", "16", "x"}) {
    NoteLineEnds ends(channel);
    for (int round = 0; round < 3; ++round) {
      for (size_t i = 0; i < pitches.size() * octaves.size() * velocities.size(); ++i) {
        // Each round walks the notes with a different stride.
        const size_t n =
            (i * (2 * round + 1)) % (pitches.size() * octaves.size() * velocities.size());
        // The index is split into pitch, octave and velocity: n = 100 gives pitch 1 (C#), octave
        // entry 11 % 8 = 3 (9) and velocity entry 100 / 72 = 1 (100).
        const std::string& pitch = pitches[n % pitches.size()];
        const float octave = octaves[(n / pitches.size()) % octaves.size()];
        const float velocity = velocities[n / (pitches.size() * octaves.size())];
        // The reference lasts until the next call of For, so both texts are checked before the
        // loop goes on.
        const NoteLineEnds::Ends& found = ends.For(pitch, octave, velocity);
        EXPECT_EQ(Timed(480, found.note_on), NoteOnLine(480, channel, pitch, octave, velocity))
            << pitch << octave << " " << velocity;
        EXPECT_EQ(Timed(-7.5f, found.note_off), NoteOffLine(-7.5f, channel, pitch, octave))
            << pitch << octave;
      }
    }
  }
}

TEST(NoteLineEndsTest, TimedLinesKeepTheTimeRules) {
  NoteLineEnds ends("1");
  const NoteLineEnds::Ends& found = ends.For("C#", 5, 100);
  EXPECT_EQ(Timed(0, found.note_on), "0 On ch=1 note=C#5 vol=100\r\n");
  EXPECT_EQ(Timed(9999999, found.note_off), "9999999 On ch=1 note=C#5 vol=0\r\n");
  EXPECT_EQ(Timed(0.25f, found.note_off), ".25 On ch=1 note=C#5 vol=0\r\n");
  LineBuffer line;
  // 9999999 is still formed above, while one more, of either sign, must fail.
  for (float time : {10000000.0f, -10000000.0f, 16777216.0f}) {
    EXPECT_EQ(FailureOf([&] { FormTimedLine(line, time, found.note_on); }), "Overflow") << time;
  }
}

}  // namespace
}  // namespace mus
