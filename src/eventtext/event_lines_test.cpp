/*
 * Compares the formed lines byte for byte, some in the LineBuffer alone and some read back from a
 * scratch file. The fixture points event_text_ at that file, and Written closes it before reading,
 * so a test calls it after its last write.
 */
#include "eventtext/event_lines.h"

#include <gtest/gtest.h>

#include "runtime/failure_of.h"
#include "support/scratch_directory.h"

namespace mus {
namespace {

using test_support::ScratchDirectory;

class EventLinesTest : public ::testing::Test {
 protected:
  EventLinesTest() : file_(dir_.path() + "/E.TXT", RecordFile::Mode::kWriteEmpty) {
    event_text_.file = &file_;
  }
  std::string Written() {
    file_.Close();
    return dir_.ReadFile("E.TXT");
  }
  // The order matters: file_ opens inside dir_, so dir_ must be constructed first, and it is
  // destroyed after file_.
  ScratchDirectory dir_;
  RecordFile file_;
  EventText event_text_;
};

TEST_F(EventLinesTest, EveryLineEndsInCarriageReturnLineFeed) {
  WriteEventLine(event_text_, "");
  // Positions start at 1: the empty line adds 2, giving 3, and the next adds 4 + 2, giving 9. A CR
  // or LF inside the text passes through unchanged.
  EXPECT_EQ(event_text_.write_position, 3);
  WriteEventLine(event_text_, "a\rb\n");
  EXPECT_EQ(event_text_.write_position, 9);
  EXPECT_EQ(Written(), "\r\na\rb\n\r\n");
}

TEST_F(EventLinesTest, HeaderTrackPreambleAndTrackEnd) {
  WriteHeaderTrack(event_text_, 3, "3/4", "120");
  WriteVoicePreamble(event_text_, 12, "MY SONG", "10", "x");
  WriteTrackEnd(event_text_, 480);
  EXPECT_EQ(Written(),
            "MFile 1 4 120\r\nMTrk\r\n0 TimeSig 3/4 24 8\r\n0 KeySig 0 major\r\n"
            "0 Tempo 999999\r\n0 Meta TrkEnd\r\nTrkEnd\r\n"
            "Mtrk\r\n0 Meta 0x21 00\r\n0 Meta TrkName \"VOICE12: MY SONG\"\r\n"
            "0 ProgCh ch=10 prog=x\r\n480 Meta TrkEnd\r\nTrkEnd\r\n");
}

TEST_F(EventLinesTest, NoteLines) {
  LineBuffer note_text;
  // Text left in the buffer must vanish when the next line is formed, so each buffer here starts
  // with some.
  note_text.Append("old text");
  FormNoteText(note_text, "1", "C#", 5);
  EXPECT_EQ(note_text.text(), " On ch=1 note=C#5 vol=");
  LineBuffer line;
  line.Append("an older and much longer line");
  FormNoteLine(line, 53, note_text.text(), 0);
  EXPECT_EQ(line.text(), "53 On ch=1 note=C#5 vol=0\r\n");
  EXPECT_EQ(WithoutLineEnd(line.text()), "53 On ch=1 note=C#5 vol=0");
  line.Append("more");
  FormNoteOffLine(line, 107, note_text.text());
  EXPECT_EQ(line.text(), "107 On ch=1 note=C#5 vol=0\r\n");
  // An empty pitch text leaves the octave number alone after "note=", and the channel need not be
  // a number.
  FormNoteText(note_text, "a", "", -1);
  FormNoteLine(line, 9999999, note_text.text(), 64.5f);
  EXPECT_EQ(line.text(), "9999999 On ch=a note=-1 vol=64.5\r\n");
}

TEST_F(EventLinesTest, LongNoteLinesGrowTheBuffer) {
  // A pitch text as long as a score line may be, a channel text as long as
  // an answer: the lines stay whole.
  std::string pitch(31999, 'C');
  std::string channel(255, '9');
  LineBuffer note_text;
  // Both texts far exceed the buffer's usual 256 bytes, so Restart has to grow the storage before
  // the cursor writes.
  FormNoteText(note_text, channel, pitch, 1.5f);
  EXPECT_EQ(note_text.text(), " On ch=" + channel + " note=" + pitch + "1.5 vol=");
  LineBuffer line;
  // A seven-digit negative time and the largest float as velocity make both numbers long; the
  // exponent form is refused for times but allowed for a velocity.
  FormNoteLine(line, -9999999, note_text.text(), 3.4028235e38f);
  EXPECT_EQ(line.text(), "-9999999" + std::string(note_text.text()) + "3.402823E+38\r\n");
  WriteEndedEventLine(event_text_, line.text());
  // The ended line is written as it stands, with no second CR LF, directly after the long one.
  WriteEndedEventLine(event_text_, "0\r\n");
  EXPECT_EQ(Written(), std::string(line.text()) + "0\r\n");
}

TEST_F(EventLinesTest, TimesOfEightDigitsAreRefused) {
  EXPECT_EQ(EventTimeText(9999999), "9999999");
  EXPECT_EQ(EventTimeText(-9999999), "-9999999");
  LineBuffer line;
  // 10000000 is the first whole number with eight digits. The same buffer is used again after each
  // failure.
  for (float time : {10000000.0f, -10000000.0f, 16777216.0f}) {
    EXPECT_EQ(FailureOf([time] { EventTimeText(time); }), "Overflow") << time;
    EXPECT_EQ(FailureOf([&] { FormNoteLine(line, time, " On", 1); }), "Overflow") << time;
    EXPECT_EQ(FailureOf([&] { FormNoteOffLine(line, time, " On"); }), "Overflow") << time;
  }
}

}  // namespace
}  // namespace mus
