#include "events/note_events.h"

#include <gtest/gtest.h>

#include "console/pipe_answers.h"
#include "runtime/run_time_error.h"
#include "system/test_directory.h"

namespace mus {
namespace {

// Converts score files (note lines only) one after another with one carried
// state, as the tracks of a run do.
class NoteEventsTest : public ::testing::Test {
 protected:
  NoteEventsTest()
      : answers_(-1),
        console_(output_, answers_),
        file_(dir_.path() + "/E.TXT", RecordFile::Mode::kWriteEmpty) {
    event_text_.file = &file_;
  }

  // Returns the running time after the track, or -1 after a failure, whose
  // message goes to failure_.
  float Convert(const std::string& note_lines, const std::string& unit = "120",
                const std::string& channel = "1") {
    dir_.WriteFile("S.MUS", note_lines);
    RecordFile score(dir_.path() + "/S.MUS", RecordFile::Mode::kReadExisting);
    int64_t position = 1;
    float running_time = 0;
    VoiceSettings settings;
    settings.channel_text = channel;
    try {
      ConvertNoteLines(score, position, settings, unit, running_time, carried_, event_text_,
                       console_);
    } catch (const RunTimeError& error) {
      failure_ = error.message();
      return -1;
    }
    return running_time;
  }
  std::string Written() {
    file_.Close();
    return dir_.ReadFile("E.TXT");
  }
  const std::string& Shown() { return output_.text(); }

  TestDirectory dir_;
  StringOutput output_;
  PipeAnswers answers_;
  Console console_;
  RecordFile file_;
  EventText event_text_;
  CarriedNoteState carried_;
  std::string failure_;
};

TEST_F(NoteEventsTest, WorkedTrackWithTiesAndHeldBackNoteOff) {
  EXPECT_EQ(Convert("L04O4C\r\nMLL08O4DMN\r\nMLL08O4DMN\r\nL04O4E\r\nP04\r\nEND\r\n"), 480);
  EXPECT_EQ(Written(),
            "0 On ch=1 note=C5 vol=100\r\n107 On ch=1 note=C5 vol=0\r\n"
            "120 On ch=1 note=D5 vol=100\r\n239 On ch=1 note=D5 vol=0\r\n"
            "240 On ch=1 note=E5 vol=100\r\n347 On ch=1 note=E5 vol=0\r\n"
            "360 On ch=1 note=A5 vol=0\r\n");
  EXPECT_EQ(Shown(),
            "L04O4C   ----->   0 On ch=1 note=C5 vol=100\n"
            "        ----->107 On ch=1 note=C5 vol=0\n"
            "MLL08O4DMN   ----->   120 On ch=1 note=D5 vol=100\n"
            "MLL08O4DMN   ----->   L04O4E   ----->   240 On ch=1 note=E5 vol=100\n"
            "        ----->347 On ch=1 note=E5 vol=0\n"
            "P04   ----->   360 On ch=1 note=A5 vol=0\n"
            "END   ----->   ");
}

TEST_F(NoteEventsTest, HeldBackNoteOffMovesIntoTheNextTrack) {
  EXPECT_EQ(Convert("L04O4C\r\nMLL04O4DMN\r\nEND\r\n"), 240);
  EXPECT_EQ(Convert("L08O4E\r\nEND\r\n", "120", "2"), 60);
  EXPECT_EQ(Written(),
            "0 On ch=1 note=C5 vol=100\r\n107 On ch=1 note=C5 vol=0\r\n"
            "120 On ch=1 note=D5 vol=100\r\n"
            "239 On ch=1 note=D5 vol=0\r\n"  // old channel and old time
            "0 On ch=2 note=E5 vol=100\r\n53 On ch=2 note=E5 vol=0\r\n");
}

TEST_F(NoteEventsTest, TiesAcrossKinds) {
  // M then L of the same pitch: no note-on, its own note-off, the M's is never written.
  // M then a rest counting as a tie on A: nothing written for the rest.
  // M then a rest of another pitch: the pending note-off at the start of the rest - 1.
  EXPECT_EQ(Convert("MLL04O4CMN\r\nL04O4C\r\nMLL04O4AMN\r\nP04\r\nMLL04O4BMN\r\nP04\r\nEND\r\n"),
            720);
  EXPECT_EQ(Written(),
            "0 On ch=1 note=C5 vol=100\r\n227 On ch=1 note=C5 vol=0\r\n"
            "240 On ch=1 note=A5 vol=100\r\n"
            "480 On ch=1 note=B5 vol=100\r\n599 On ch=1 note=B5 vol=0\r\n"
            "600 On ch=1 note=A5 vol=0\r\n");
}

TEST_F(NoteEventsTest, OtherLineKindsAndEndTests) {
  // X after an L line sounds like that L line; "END$" ends the track after its events.
  EXPECT_EQ(Convert("L08O3C\r\nX\r\nP08\r\n\r\nEND$\r\nL04O4C\r\n"), 300);
  EXPECT_EQ(Written(),
            "0 On ch=1 note=C4 vol=100\r\n53 On ch=1 note=C4 vol=0\r\n"
            "60 On ch=1 note=X4 vol=100\r\n113 On ch=1 note=X4 vol=0\r\n"
            "120 On ch=1 note=A5 vol=0\r\n180 On ch=1 note=5 vol=0\r\n"
            "240 On ch=1 note=END5 vol=0\r\n");
}

TEST_F(NoteEventsTest, ShortDurationsAndTheEndRightAway) {
  EXPECT_EQ(Convert("END\r\n"), 0);
  EXPECT_EQ(Convert("L99O4C\r\nMLL99O4DMN\r\nL04O4E\r\nEND\r\n", "10"), 10);
  EXPECT_EQ(Written(),
            "0 On ch=1 note=C5 vol=100\r\n0 On ch=1 note=C5 vol=0\r\n"
            "0 On ch=1 note=D5 vol=100\r\n-1 On ch=1 note=D5 vol=0\r\n"
            "0 On ch=1 note=E5 vol=100\r\n8 On ch=1 note=E5 vol=0\r\n");
}

TEST_F(NoteEventsTest, FailuresKeepWhatWasWritten) {
  EXPECT_EQ(Convert("X\r\n"), -1);  // length code still 0 at the start of a track
  EXPECT_EQ(failure_, "Division by zero");
  EXPECT_EQ(Convert("L04O4C\r\nP4\r\n"), -1);
  EXPECT_EQ(failure_, "Division by zero");
  EXPECT_EQ(Convert("L04O\r\n"), -1);
  EXPECT_EQ(failure_, "Illegal function call");
  EXPECT_EQ(Written(), "0 On ch=1 note=C5 vol=100\r\n107 On ch=1 note=C5 vol=0\r\n");
  EXPECT_EQ(Shown(),
            "X   ----->   L04O4C   ----->   0 On ch=1 note=C5 vol=100\n"
            "        ----->107 On ch=1 note=C5 vol=0\nP4   ----->   L04O   ----->   ");
}

TEST_F(NoteEventsTest, TimesOfEightDigitsStopTheRun) {
  EXPECT_EQ(Convert("L01O4C\r\nL01O4C\r\nEND\r\n", "5000000"), -1);
  EXPECT_EQ(failure_, "Overflow");
  EXPECT_EQ(Written(), "0 On ch=1 note=C5 vol=100\r\n");
}

}  // namespace
}  // namespace mus
