/*
 * Drives RecordFile, and OpenFiles on top of it, against real files in a scratch directory. The
 * read tests cross the end of the file and the edges of the 64 KiB window; the write tests compare
 * the finished file byte for byte with the runs written. Three tests set a file size limit of 1000
 * bytes. Set before the open, it is known to the buffering and WriteRecords raises the failure;
 * set later, it is met only when Close writes the buffer. Either way the file must end after a
 * whole run.
 */
#include "system/record_file.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>

#include "runtime/failure_of.h"
#include "support/scratch_directory.h"
#include "system/open_files.h"

namespace mus {
namespace {

using test_support::ScratchDirectory;

// Holds the process's file size limit at `bytes` (with SIGXFSZ ignored, so a
// write past it fails instead of ending the test) until destroyed.
class FileSizeLimit {
 public:
  explicit FileSizeLimit(rlim_t bytes) {
    signal(SIGXFSZ, SIG_IGN);
    getrlimit(RLIMIT_FSIZE, &old_limit_);
    struct rlimit limit = old_limit_;
    // Only the soft limit moves, since an unprivileged process may raise that again up to the hard
    // limit, as the destructor has to.
    limit.rlim_cur = bytes;
    set_ = setrlimit(RLIMIT_FSIZE, &limit) == 0;
  }
  ~FileSizeLimit() { setrlimit(RLIMIT_FSIZE, &old_limit_); }
  FileSizeLimit(const FileSizeLimit&) = delete;
  FileSizeLimit& operator=(const FileSizeLimit&) = delete;
  bool set() const { return set_; }

 private:
  struct rlimit old_limit_ {};
  bool set_ = false;
};

TEST(RecordFileTest, ReadsZeroBytesAtAndPastTheEnd) {
  ScratchDirectory dir;
  dir.WriteFile("T.MUS", "abc");
  RecordFile file(dir.path() + "/T.MUS", RecordFile::Mode::kReadExisting);
  EXPECT_EQ(file.ReadRecord(1), 'a');
  EXPECT_EQ(file.ReadRecord(3), 'c');
  // The first read took in all 3 bytes and came up short of a full window, so the end is known:
  // records 4 and 100 give 0 without another read, and record 2 still comes from the window.
  EXPECT_EQ(file.ReadRecord(4), 0);
  EXPECT_EQ(file.ReadRecord(100), 0);
  EXPECT_EQ(file.ReadRecord(2), 'b');
  EXPECT_EQ(FailureOf([&] { file.ReadRecord(0); }), "Bad record number");
}

TEST(RecordFileTest, ReadsFilesLargerThanTheWindowAndBack) {
  ScratchDirectory dir;
  std::string bytes;
  for (int i = 0; i < 300000; ++i) bytes += static_cast<char>('a' + i % 26);
  dir.WriteFile("BIG", bytes);
  RecordFile file(dir.path() + "/BIG", RecordFile::Mode::kReadExisting);
  // The order forces the window to move. Record 70000 lies past the first 65536 bytes, 299999
  // starts a window of just 2 bytes that also serves 300000 and fixes the end, 2 and 150001 each
  // go back and refill, and 300001 is past the known end.
  for (int64_t n : {1, 70000, 299999, 300000, 2, 150001, 300001}) {
    uint8_t expected = n <= 300000 ? static_cast<uint8_t>(bytes[n - 1]) : 0;
    EXPECT_EQ(file.ReadRecord(n), expected) << n;
  }
}

TEST(RecordFileTest, OpenFailures) {
  ScratchDirectory dir;
  dir.MakeDirectory("ADIR");
  EXPECT_EQ(FailureOf([&] { RecordFile(dir.path() + "/NONE", RecordFile::Mode::kReadExisting); }),
            "File not found");
  // Opening a directory to read succeeds on the host; the type test after the open is what refuses
  // it.
  EXPECT_EQ(FailureOf([&] { RecordFile(dir.path() + "/ADIR", RecordFile::Mode::kReadExisting); }),
            "Path/File access error");
  // Writing creates a missing file but not a missing directory, so here ENOENT keeps its general
  // message.
  EXPECT_EQ(FailureOf([&] { RecordFile(dir.path() + "/NO/X", RecordFile::Mode::kWriteEmpty); }),
            "Path not found");
}

TEST(RecordFileTest, WritingEmptiesTheOldFileAndKeepsEveryRun) {
  ScratchDirectory dir;
  dir.WriteFile("OUT.TXT", std::string(100, 'z'));
  RecordFile file(dir.path() + "/OUT.TXT", RecordFile::Mode::kWriteEmpty);
  int64_t position = 1;
  std::string expected;
  for (int i = 0; i < 10000; ++i) {
    std::string line = "line " + std::to_string(i);
    // Now and then a run larger than the whole write buffer.
    if (i % 3000 == 1) line += std::string(100000, 'x');
    file.WriteRecords(position, line, "\r\n");
    // Records count from 1, so after each run `position` - 1 is the number of bytes written so
    // far.
    position += static_cast<int64_t>(line.size() + 2);
    expected += line + "\r\n";
  }
  file.Close();
  EXPECT_EQ(static_cast<int64_t>(expected.size()), position - 1);
  EXPECT_TRUE(dir.ReadFile("OUT.TXT") == expected);
}

// Writes `count` lines of 32 bytes from record `position` on.
void WriteLines(RecordFile& file, int64_t& position, int count) {
  for (int i = 0; i < count; ++i) {
    file.WriteRecords(position, "0123456789abcdefghijklmnopqrst", "\r\n");
    position += 32;
  }
}

TEST(RecordFileTest, APlannedBufferWritesTheSameFile) {
  // No plan, plans before the first write (small, large) and a plan that
  // grows the buffer while it holds runs.
  struct Case {
    // The expected bytes for a PlanBuffer call before the first write; -1 makes no call.
    int64_t plan_before;
    int64_t plan_after_100_lines;
  };
  for (Case plan : {Case{-1, -1}, Case{1000, -1}, Case{1 << 20, -1}, Case{1000, 200000}}) {
    ScratchDirectory dir;
    RecordFile file(dir.path() + "/OUT.TXT", RecordFile::Mode::kWriteEmpty);
    if (plan.plan_before >= 0) file.PlanBuffer(plan.plan_before);
    int64_t position = 1;
    WriteLines(file, position, 100);
    if (plan.plan_after_100_lines >= 0) file.PlanBuffer(plan.plan_after_100_lines);
    WriteLines(file, position, 3000);
    file.WriteRecords(position, std::string(70000, 'x'));  // larger than any buffer
    position += 70000;
    // The large run went straight to the file and moved the pending start to its own end, so these
    // lines are buffered again from there.
    WriteLines(file, position, 10);
    file.Close();
    std::string lines;
    for (int i = 0; i < 3100; ++i) lines += "0123456789abcdefghijklmnopqrst\r\n";
    std::string expected = lines + std::string(70000, 'x') + lines.substr(0, 320);
    EXPECT_TRUE(dir.ReadFile("OUT.TXT") == expected) << plan.plan_before;
  }
}

TEST(RecordFileTest, SizeLimitFailsTheRunThatDoesNotFitAndKeepsTheOthers) {
  ScratchDirectory dir;
  int64_t position = 1;
  std::string failure;
  {
    // Must come before the open, which reads the limit to set the safe end. It is also declared
    // before `file`, so it still holds when the file is destroyed.
    FileSizeLimit limit(1000);
    ASSERT_TRUE(limit.set());
    RecordFile file(dir.path() + "/FULL.TXT", RecordFile::Mode::kWriteEmpty);
    failure = FailureOf([&] {
      for (;;) {
        file.WriteRecords(position, "0123456789abcdefghijklmnopqrst\r\n");  // 32 bytes
        position += 32;
      }
    });
  }
  EXPECT_EQ(failure, "Disk full");
  // Run 31 ends at byte 992 and run 32 would end at 1024. Being past the safe end, run 32 is
  // written alone: 8 bytes fit, the rest fails, and the file is cut back to 992.
  EXPECT_EQ(position, 1 + 31 * 32);  // the 32nd line would end past byte 1000
  EXPECT_EQ(dir.ReadFile("FULL.TXT").size(), 31u * 32u);
}

TEST(RecordFileTest, LimitMetByABufferedWriteCutsBackToTheLastWholeRun) {
  // A limit that comes after the open is not known to the buffering: the
  // write of the whole buffer fails, and the file keeps the runs that fit.
  ScratchDirectory dir;
  std::string failure;
  {
    RecordFile file(dir.path() + "/LATE.TXT", RecordFile::Mode::kWriteEmpty);
    FileSizeLimit limit(1000);
    ASSERT_TRUE(limit.set());
    // Makes 40 runs, 1280 bytes in all, which fit in the unplanned 64 KiB buffer, so no call here
    // meets the limit.
    for (int64_t position = 1; position < int64_t{40} * 32; position += 32) {
      file.WriteRecords(position, "0123456789abcdefghijklmnopqrst\r\n");
    }
    failure = FailureOf([&] { file.Close(); });
  }
  EXPECT_EQ(failure, "Disk full");
  // The write stops after 1000 bytes; the last run end not above that is 992, or 31 runs.
  EXPECT_EQ(dir.ReadFile("LATE.TXT").size(), 31u * 32u);
}

TEST(RecordFileTest, ABufferGrownWhileItHoldsRunsStillCutsBackToTheLastWholeRun) {
  ScratchDirectory dir;
  std::string failure;
  {
    RecordFile file(dir.path() + "/GROWN.TXT", RecordFile::Mode::kWriteEmpty);
    file.PlanBuffer(0);
    int64_t position = 1;
    WriteLines(file, position, 20);
    // Growing copies the 640 pending bytes and leaves the run ends as they are: they count from
    // the start of the buffer, so they stay valid in the larger one.
    file.PlanBuffer(1 << 20);
    FileSizeLimit limit(1000);
    ASSERT_TRUE(limit.set());
    WriteLines(file, position, 20);
    failure = FailureOf([&] { file.Close(); });
  }
  EXPECT_EQ(failure, "Disk full");
  EXPECT_EQ(dir.ReadFile("GROWN.TXT").size(), 31u * 32u);
}

TEST(OpenFilesTest, OpensByDosPathAndClosesAll) {
  ScratchDirectory dir;
  dir.WriteFile("meldak/song.mus", "L08O4C\r\n");
  OpenFiles files([&](char drive) -> std::optional<std::string> {
    if (drive == 'C') return dir.path();
    return std::nullopt;
  });
  // The upper-case DOS path finds the lower-case host file, while the new text file below keeps
  // the case it is given, inside the existing directory.
  RecordFile& score = files.OpenRecordFile(OpenFiles::kScoreFile, "C:\\MELDAK\\SONG.MUS",
                                           RecordFile::Mode::kReadExisting);
  EXPECT_EQ(score.ReadRecord(1), 'L');
  RecordFile& text = files.OpenRecordFile(OpenFiles::kEventTextFile, "C:\\MELDAK\\SONG.TXT",
                                          RecordFile::Mode::kWriteEmpty);
  text.WriteRecords(1, "MFile 1 2 240\r\n");
  // Destroys both files, so `score` and `text` must not be used from here on.
  files.CloseAllFiles();
  files.CloseFile(OpenFiles::kScoreFile);
  EXPECT_EQ(dir.ReadFile("meldak/SONG.TXT"), "MFile 1 2 240\r\n");
  EXPECT_EQ(FailureOf([&] {
              // Nine letters before the dot are one more than a DOS name allows.
              files.OpenRecordFile(2, "C:\\MELDAK\\ABCDEFGHI.TXT", RecordFile::Mode::kWriteEmpty);
            }),
            "Bad file name");
  EXPECT_EQ(FailureOf([&] {
              files.OpenRecordFile(1, "C:\\MELDAK\\NONE.MUS", RecordFile::Mode::kReadExisting);
            }),
            "File not found");
  // A failed open to read must not leave an empty file behind.
  EXPECT_FALSE(dir.Exists("meldak/NONE.MUS"));
}

}  // namespace
}  // namespace mus
