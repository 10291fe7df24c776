/*
 * Runs whole score texts through TrackConverter and compares the event text, the echo and the
 * failures with exact expected values. The fixture shares one event text file, carried note state
 * and settings object between Convert calls, so successive calls build a piece track by track, and
 * Written then reads the file back. The failure test gives each score its own objects instead, so
 * no case inherits state from an earlier one.
 */
#include "driver/track_conversion.h"

#include <gtest/gtest.h>

#include "runtime/run_time_error.h"
#include "runtime/text_echo.h"
#include "support/scratch_directory.h"

namespace mus {
namespace {

using test_support::ScratchDirectory;

class TrackConversionTest : public ::testing::Test {
 protected:
  TrackConversionTest() : file_(dir_.path() + "/E.TXT", RecordFile::Mode::kWriteEmpty) {
    event_text_.file = &file_;
    settings_.channel_text = "1";
  }

  // Converts `bytes` as track `track_number` of two.
  void Convert(const std::string& bytes, float track_number = 1) {
    dir_.WriteFile("S.MUS", bytes);
    RecordFile score(dir_.path() + "/S.MUS", RecordFile::Mode::kReadExisting);
    TrackJob job{track_number, 2, "S", "scores/s.mus", 1};
    tracks_.ConvertTrack(job, score, settings_);
  }
  // Call this after the last Convert, as it closes the file the converter writes to.
  std::string Written() {
    file_.Close();
    return dir_.ReadFile("E.TXT");
  }

  // The order matters: file_ is opened inside dir_, and tracks_ binds references to members above
  // it.
  ScratchDirectory dir_;
  RecordFile file_;
  EventText event_text_;
  CarriedNoteState carried_;
  TextEcho echo_;
  TrackSettings settings_;
  TrackConverter tracks_{carried_, event_text_, echo_};
};

TEST_F(TrackConversionTest, HeaderTrackOnlyBeforeTheFirstAndTheVolumeRule) {
  settings_.track_volume = 0;
  Convert("1       120\r\n-x\r\nL04O4C\r\nEND\r\n");
  EXPECT_EQ(settings_.track_volume, 100);
  Convert(".75         60\r\nL04O4C\r\nEND\r\n", 2);
  // The first line's 3 counts the header track beside the two voices. Note-offs use the
  // single-precision 0.9, which lies slightly below 0.9: 120 ticks give 107, not 108, and 60 give
  // 53.
  EXPECT_EQ(
      Written(),
      "MFile 1 3 240\r\nMTrk\r\n0 TimeSig 4/4 24 8\r\n0 KeySig 0 major\r\n"
      "0 Tempo 999999\r\n0 Meta TrkEnd\r\nTrkEnd\r\n"
      "Mtrk\r\n0 Meta 0x21 00\r\n0 Meta TrkName \"VOICE1: S\"\r\n0 ProgCh ch=1 prog=0\r\n"
      "0 On ch=1 note=C5 vol=100\r\n107 On ch=1 note=C5 vol=0\r\n120 Meta TrkEnd\r\nTrkEnd\r\n"
      "Mtrk\r\n0 Meta 0x21 00\r\n0 Meta TrkName \"VOICE2: S\"\r\n0 ProgCh ch=1 prog=0\r\n"
      "0 On ch=1 note=C5 vol=100\r\n53 On ch=1 note=C5 vol=0\r\n60 Meta TrkEnd\r\nTrkEnd\r\n");
  EXPECT_EQ(echo_.text(),
            "4/4\n240\nL04O4C   ----->   0 On ch=1 note=C5 vol=100\n"
            "        ----->107 On ch=1 note=C5 vol=0\nEND   ----->   "
            "3/4\n120\nL04O4C   ----->   0 On ch=1 note=C5 vol=100\n"
            "        ----->53 On ch=1 note=C5 vol=0\nEND   ----->   ");
}

TEST(TrackFailureTest, NamesTheScorePathAndTheLineAsRead) {
  // X sets no length code and every track starts with code 0, hence the division by zero. P02
  // lasts 5000000 x 4 / 2 = 10,000,000 ticks, a time first written at the track end, when END is
  // the line read last.
  struct Case {
    std::string bytes;
    std::string message;
    int64_t line_number;
    std::optional<std::string> line;
  } cases[] = {
      {"1       120\r\n-prelude\r\n\r\nX\r\nEND\r\n", "Division by zero", 4, "X"},
      {"1       120\r\nL04O4C$\r\nL04O$\r\n", "Illegal function call", 3, "L04O$"},
      {"1       120\r\nL04O4C\r\n", "Out of string space", 3, std::nullopt},
      {"", "Out of string space", 1, std::nullopt},
      {"1      5000000\r\nP02\r\nEND\r\n", "Overflow", 3, "END"},  // the track end at 10,000,000
  };
  for (const Case& c : cases) {
    ScratchDirectory dir;
    dir.WriteFile("S.MUS", c.bytes);
    RecordFile score(dir.path() + "/S.MUS", RecordFile::Mode::kReadExisting);
    RecordFile file(dir.path() + "/E.TXT", RecordFile::Mode::kWriteEmpty);
    EventText event_text{&file, 1};
    CarriedNoteState carried;
    TextEcho echo;
    TrackSettings settings;
    TrackConverter tracks(carried, event_text, echo);
    try {
      tracks.ConvertTrack({1, 1, "S", "scores/s.mus", 1}, score, settings);
      ADD_FAILURE() << "no failure: " << c.bytes;
    } catch (const RunTimeError& error) {
      EXPECT_EQ(error.message(), c.message) << c.bytes;
      // Must hold before the location is dereferenced below.
      ASSERT_TRUE(error.location().has_value()) << c.bytes;
      EXPECT_EQ(error.location()->score_path, "scores/s.mus");
      EXPECT_EQ(error.location()->line_number, c.line_number) << c.bytes;
      EXPECT_EQ(error.location()->line, c.line) << c.bytes;
    }
  }
}

}  // namespace
}  // namespace mus
