/*
 * Checks the two stages of DOS path handling separately. The first tests need no files: they feed
 * text to ParseDosPath and compare the standard form or the error message. DriveRootTest sets the
 * drive variables through the environment. HostPathTest builds real directories for drives C and
 * D, leaves other letters unknown, and checks the host path that comes back, including case,
 * symbolic links and attempts to climb out of a drive.
 */
#include "system/dos_path.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "runtime/run_time_error.h"
#include "support/scoped_environment.h"
#include "support/scratch_directory.h"

namespace mus {
namespace {

using test_support::ScopedEnvironment;

using test_support::ScratchDirectory;

// Gives the standard form or the error message as one string, so that a table row can expect
// either.
std::string StandardOrFailure(const std::string& path) {
  try {
    return ParseDosPath(path).Text();
  } catch (const RunTimeError& error) {
    return error.message();
  }
}

TEST(DosPathTest, FileNameRules) {
  // The rows with "\xe9" show that bytes above 127 count neither as control characters nor as
  // letters to upper-case. "..." fails because it begins with a dot and is neither "." nor "..".
  struct Case {
    std::string path;
    std::string result;
  } cases[] = {
      {"C:\\MELDAK\\SONG.MUS", "C:\\MELDAK\\SONG.MUS"},
      {"c:/meldak/song.mus", "C:\\MELDAK\\SONG.MUS"},
      {"C:\\MELDAK\\ABCDEFGH.MUS", "C:\\MELDAK\\ABCDEFGH.MUS"},  // 8 characters
      {"C:\\MELDAK\\ABCDEFGHI.MUS", "Bad file name"},            // 9: a second dot
      {"C:\\MELDAK\\ABCDEFGHIJ", "C:\\MELDAK\\ABCDEFGH.IJ"},     // 9th starts the extension
      {"C:\\MELDAK\\SONG.MUSIC", "C:\\MELDAK\\SONG.MUS"},        // extension cut to 3
      {"C:\\MELDAK\\SO.NG.MUS", "Bad file name"},
      {"C:\\MELDAK\\.TXT", "Bad file name"},  // the empty MIDI name
      {"C:\\MELDAK\\..\\X.MUS", "C:\\MELDAK\\..\\X.MUS"},
      {"C:\\MELDAK\\.\\X.MUS", "C:\\MELDAK\\.\\X.MUS"},
      {"C:\\MELDAK\\...\\X.MUS", "Bad file name"},
      {"C:\\MELDAK\\A*.MUS", "Bad file name"},
      {"C:\\MELDAK\\A?.MUS", "Bad file name"},
      {"C:\\MELDAK\\A\"B.MUS", "Bad file name"},
      {"C:\\MELDAK\\A\tB.MUS", "Bad file name"},
      {"C:\\MELDAK\\X\x7f.TXT", "Bad file name"},  // DEL is a control character
      {"C:\\MELDAK\\D:X.MUS", "Bad file name"},
      {"MELDAK\\SONG.MUS", "C:\\MELDAK\\SONG.MUS"},
      {"D:\\SONG.MUS", "D:\\SONG.MUS"},
      {"C:\\MELDAK\\MY SONG.MUS", "C:\\MELDAK\\MY SONG.MUS"},
      {"C:\\MELDAK\\A$`&'().MUS", "C:\\MELDAK\\A$`&'().MUS"},
      {"C:\\MELDAK\\\xe9T\xe9.MUS", "C:\\MELDAK\\\xe9T\xe9.MUS"},
  };
  for (const Case& c : cases) EXPECT_EQ(StandardOrFailure(c.path), c.result) << c.path;
  // The other forbidden characters, the wildcards, the quote and the colon, have rows in the table
  // above.
  for (char c : std::string("+,;<=>[]|")) {
    EXPECT_EQ(StandardOrFailure(std::string("C:\\MELDAK\\A") + c + ".MUS"), "Bad file name") << c;
  }
}

TEST(DosPathTest, StandardFormOfAtMost129Characters) {
  std::string path = "C:";
  while (path.size() + 9 <= 129) path += "\\ABCDEFGH";
  // The loop stops at 2 + 14 * 9 = 128 characters, since another component would make 137. Adding
  // "\AB" gives 131, over the limit of 129.
  EXPECT_EQ(StandardOrFailure(path), path);
  EXPECT_EQ(StandardOrFailure(path + "\\AB"), "Bad file name");
}

TEST(DriveRootTest, EmptyVariableCountsAsUnset) {
  // Only drive C falls back to the current directory; X without a value has no root at all.
  struct Case {
    char drive;
    std::optional<std::string> variable;
    std::optional<std::string> root;
  } cases[] = {
      {'C', std::nullopt, "."},          {'C', "", "."},          {'C', "/scores", "/scores"},
      {'X', std::nullopt, std::nullopt}, {'X', "", std::nullopt}, {'X', "/x", "/x"},
  };
  for (const Case& c : cases) {
    ScopedEnvironment variable(std::string("MUS_DRIVE_") + c.drive, c.variable);
    EXPECT_EQ(DriveRootFromEnvironment(c.drive), c.root)
        << c.drive << " " << c.variable.value_or("unset");
  }
}

class HostPathTest : public ::testing::Test {
 protected:
  // Runs both stages, as a caller would, and returns the host path or the message of whichever
  // stage failed.
  std::string Map(const std::string& dos) {
    DriveRoots roots = [this](char drive) -> std::optional<std::string> {
      if (drive == 'C') return drive_c_.path();
      if (drive == 'D') return drive_d_.path();
      return std::nullopt;
    };
    try {
      return MapToHostPath(ParseDosPath(dos), roots);
    } catch (const RunTimeError& error) {
      return error.message();
    }
  }
  ScratchDirectory drive_c_;
  ScratchDirectory drive_d_;
};

TEST_F(HostPathTest, ComponentsAreFoundWithoutRegardToCase) {
  drive_c_.WriteFile("meldak/song.mus", "x");
  drive_c_.WriteFile("Other/Thing.Mus", "x");
  const std::string& c = drive_c_.path();
  EXPECT_EQ(Map("C:\\MELDAK\\SONG.MUS"), c + "/meldak/song.mus");
  // The directory keeps its host spelling, while the missing last name appears in its upper-case
  // standard form.
  EXPECT_EQ(Map("c:\\meldak\\new.txt"), c + "/meldak/NEW.TXT");
  EXPECT_EQ(Map("C:\\MELDAK\\..\\MELDAK\\.\\SONG.MUS"), c + "/meldak/song.mus");
  // The extension is cut to "MUS" before the lookup, so the existing file is found.
  EXPECT_EQ(Map("C:\\MELDAK\\SONG.MUSIC"), c + "/meldak/song.mus");
  EXPECT_EQ(Map("C:\\OTHER\\THING.MUS"), c + "/Other/Thing.Mus");
  EXPECT_EQ(Map("D:\\NEW.MID"), drive_d_.path() + "/NEW.MID");
}

TEST_F(HostPathTest, SymbolicLinksInTheDriveAreFollowed) {
  // The drive's owner may link its work directory to a folder elsewhere;
  // only the names typed are kept inside the drive.
  drive_d_.WriteFile("scores/song.mus", "x");
  drive_d_.WriteFile("elsewhere/tune.mus", "x");
  std::filesystem::create_directory_symlink(drive_d_.path() + "/scores",
                                            drive_c_.path() + "/MELDAK");
  // The file is reached through two links, one for the directory and one for the file, and its
  // mixed-case link name is what the mapping returns.
  std::filesystem::create_symlink(drive_d_.path() + "/elsewhere/tune.mus",
                                  drive_d_.path() + "/scores/Tune.Mus");
  const std::string& c = drive_c_.path();
  EXPECT_EQ(Map("C:\\MELDAK\\SONG.MUS"), c + "/MELDAK/song.mus");
  EXPECT_EQ(Map("C:\\MELDAK\\TUNE.MUS"), c + "/MELDAK/Tune.Mus");
  EXPECT_EQ(Map("C:\\MELDAK\\NEW.TXT"), c + "/MELDAK/NEW.TXT");
  EXPECT_EQ(Map("C:\\MELDAK\\..\\X.MUS"), c + "/X.MUS");  // ".." of the names, not of the link
  // The second ".." finds no typed name left to remove, even though the link's target has a parent
  // directory.
  EXPECT_EQ(Map("C:\\MELDAK\\..\\..\\X.MUS"), "Path not found");
}

TEST_F(HostPathTest, NoPathLeavesItsDrive) {
  drive_c_.MakeDirectory("MELDAK");
  EXPECT_EQ(Map("C:\\..\\X.MUS"), "Path not found");
  EXPECT_EQ(Map("C:\\MELDAK\\..\\..\\X.MUS"), "Path not found");
  // Each MELDAK is cancelled by a "..", so the third ".." fails before ETC is looked up.
  EXPECT_EQ(Map("C:\\MELDAK\\..\\MELDAK\\..\\..\\ETC\\PASSWD"), "Path not found");
  EXPECT_EQ(Map("C:\\MISSING\\X.MUS"), "Path not found");
  // The roots function has no directory for E, which fails before any component is considered.
  EXPECT_EQ(Map("E:\\X.MUS"), "Path not found");
  drive_c_.WriteFile("FILE", "x");
  // FILE itself is found, but it cannot be opened as a directory to look up X.MUS, and the status
  // call confirms that it is none.
  EXPECT_EQ(Map("C:\\FILE\\X.MUS"), "Path not found");
}

}  // namespace
}  // namespace mus
