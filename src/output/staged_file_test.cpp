#include "output/staged_file.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "output/shown_name.h"
#include "output/signal_cleanup.h"
#include "support/file_contents.h"
#include "support/scratch_directory.h"

namespace output {
namespace {

using Names = std::vector<std::string>;
using test_support::ScratchDirectory;

mode_t ModeOf(const std::string& path) {
  struct stat status = {};
  lstat(path.c_str(), &status);
  return status.st_mode;
}

// What stands at the path decides how the file is written; in every case a
// run that fails before Commit() leaves the folder as it was.
TEST(StagedFileTest, WhatStandsAtThePathDecidesHowItIsWritten) {
  const struct Case {
    const char* name;
    const char* error;   // empty: written
    const char* result;  // the file that then holds "new"
  } cases[] = {
      {"missing", "", "out"},
      {"regular", "", "out"},  // out holds "old", mode 0640: kept
      {"link", "", "real"},    // out -> real, which holds "old", mode 0600: kept
      {"dangling", "not writing through a symbolic link to nothing", ""},
      {"folder", "cannot rename into place: Is a directory", ""},
      {"no folder", "cannot create: No such file or directory", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScratchDirectory dir;
    const std::string kind = c.name;
    std::string path = dir.Path("out");
    mode_t mode = S_IFREG | 0644;
    if (kind == "regular") {
      dir.WriteFile("out", "old");
      chmod(path.c_str(), 0640);
      mode = S_IFREG | 0640;
    }
    if (kind == "link") {
      dir.WriteFile("real", "old");
      chmod(dir.Path("real").c_str(), 0600);
      mode = S_IFREG | 0600;
    }
    if (kind == "link" || kind == "dangling") {
      ASSERT_EQ(symlink("real", path.c_str()), 0);
    }
    if (kind == "folder") dir.MakeDirectory("out");
    if (kind == "no folder") path = dir.Path("none/out");
    const Names before = dir.List();
    for (bool commit : {false, true}) {
      umask(022);
      bool written = false;
      {
        StagedFile file(path);
        written = file.Create() && file.Write("nex") && file.WriteAt("w", 2) &&
                  (!commit || file.Commit());
        EXPECT_EQ(file.error().rfind(c.error, 0), 0u) << file.error();
      }
      EXPECT_EQ(written, *c.error == '\0');
      if (!commit || !written) {
        EXPECT_EQ(dir.List(), before);
      } else {
        EXPECT_EQ(test_support::ReadFile(dir.Path(c.result)), "new");
        EXPECT_EQ(ModeOf(dir.Path(c.result)), mode);
      }
    }
    if (kind == "link") {
      EXPECT_TRUE(S_ISLNK(ModeOf(path)));
    }
  }
}

// The replacement takes the replaced file's mode whatever the umask made
// of it, the same mode as made included, and (where this user may give a
// file away) its owner.
TEST(StagedFileTest, AReplacedFileKeepsItsModeAndOwner) {
  const struct Case {
    mode_t mode;
    mode_t umask;
  } cases[] = {{0644, 022}, {0640, 022}, {0755, 022}, {0644, 077}, {0600, 077}, {0666, 0}};
  const bool root = geteuid() == 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << std::oct << c.mode << " umask " << c.umask);
    ScratchDirectory dir;
    const std::string path = dir.Path("out");
    dir.WriteFile("out", "old");
    ASSERT_EQ(chmod(path.c_str(), c.mode), 0);
    if (root) {
      ASSERT_EQ(chown(path.c_str(), 1234, 5678), 0);
    }
    const mode_t previous_umask = umask(c.umask);
    EXPECT_TRUE(WriteWholeFile(path, "new").ok());
    umask(previous_umask);
    struct stat status = {};
    ASSERT_EQ(stat(path.c_str(), &status), 0);
    EXPECT_EQ(status.st_mode, S_IFREG | c.mode);
    if (root) {
      EXPECT_EQ(status.st_uid, 1234u);
      EXPECT_EQ(status.st_gid, 5678u);
    }
  }
}

// A file made where nothing was, with something put at its name before it
// is given it: that is taken as Create() would have taken it, with every
// byte written so far, whether the writer looked first or not.
TEST(StagedFileTest, WhatAppearsAtTheNameBeforeCommitIsTakenAsCreateWould) {
  const struct Case {
    const char* name;
    const char* error;   // empty: written
    const char* result;  // the file that then holds "new"; empty: the FIFO
    mode_t mode;
    Names left;
  } cases[] = {
      {"regular", "", "out", S_IFREG | 0640, {"out"}},
      {"link", "", "real", S_IFREG | 0600, {"out", "real"}},
      {"fifo", "", "", S_IFIFO | 0600, {"out"}},
      {"dangling", "not writing through a symbolic link to nothing", "", S_IFLNK | 0777, {"out"}},
  };
  for (const bool looks_first : {true, false}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.name) + (looks_first ? ", looking first" : ""));
      ScratchDirectory dir;
      const std::string kind = c.name;
      const std::string path = dir.Path("out");
      umask(022);
      StagedFile file(path);
      ASSERT_TRUE(looks_first ? file.Create() : file.CreateWhereNothingWas());
      ASSERT_TRUE(file.Write("nex") && file.WriteAt("w", 2));
      int reader = -1;
      if (kind == "regular") {
        dir.WriteFile("out", "old");
        chmod(path.c_str(), 0640);
      } else if (kind == "link") {
        dir.WriteFile("real", "old");
        chmod(dir.Path("real").c_str(), 0600);
      } else if (kind == "fifo") {
        ASSERT_EQ(mkfifo(path.c_str(), 0600), 0);
        reader = open(path.c_str(), O_RDONLY | O_NONBLOCK);
      }
      if (kind == "link" || kind == "dangling") {
        ASSERT_EQ(symlink("real", path.c_str()), 0);
      }
      EXPECT_EQ(file.Commit(), *c.error == '\0');
      EXPECT_EQ(file.error().rfind(c.error, 0), 0u) << file.error();
      if (reader >= 0) {
        char bytes[8] = {};
        EXPECT_EQ(read(reader, bytes, sizeof bytes), 3);
        EXPECT_EQ(std::string(bytes), "new");
        close(reader);
      } else if (*c.result != '\0') {
        EXPECT_EQ(test_support::ReadFile(dir.Path(c.result)), "new");
      }
      EXPECT_EQ(ModeOf(dir.Path(*c.result == '\0' ? "out" : c.result)), c.mode);
      EXPECT_EQ(dir.List(), c.left);
    }
  }
}

TEST(StagedFileTest, DevicesAndFifosAreWrittenDirectly) {
  ScratchDirectory dir;
  StagedFile null("/dev/null");
  EXPECT_TRUE(null.Create() && !null.seekable() && null.Write("x") && null.Commit());
  StagedFile full("/dev/full");
  EXPECT_TRUE(full.Create());
  EXPECT_FALSE(full.Write("x"));
  EXPECT_EQ(full.error(), "disk full");
  EXPECT_EQ(full.status().message(), "/dev/full: disk full");
  ASSERT_EQ(mkfifo(dir.Path("fifo").c_str(), 0600), 0);
  // Without a reader a FIFO is refused, not waited for.
  StagedFile unread(dir.Path("fifo"));
  EXPECT_FALSE(unread.Create());
  EXPECT_EQ(unread.error(), "cannot open: No such device or address");
  const int reader = open(dir.Path("fifo").c_str(), O_RDONLY | O_NONBLOCK);
  StagedFile fifo(dir.Path("fifo"));
  EXPECT_TRUE(fifo.Create() && fifo.Write("abc") && fifo.Commit());
  char bytes[8] = {};
  EXPECT_EQ(read(reader, bytes, sizeof bytes), 3);
  close(reader);
  EXPECT_EQ(dir.List(), Names{"fifo"});
}

// Threads replacing files while a signal comes: whichever thread takes it,
// no temporary file is left, and every file is old or new, never cut.
TEST(StagedFileTest, SignalFromAnyThreadLeavesNoTemporaryFile) {
  constexpr int kThreads = 8;
  for (int signal_number : {SIGINT, SIGTERM, SIGHUP, SIGPIPE}) {
    SCOPED_TRACE(signal_number);
    ScratchDirectory dir;
    for (int t = 0; t < kThreads; ++t) dir.WriteFile("out" + std::to_string(t), "old");
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      // The test runner may ignore or hold back the signal; the program would not.
      signal(signal_number, SIG_DFL);
      sigset_t none;
      sigemptyset(&none);
      sigprocmask(SIG_SETMASK, &none, nullptr);
      InstallSignalCleanup();
      std::atomic<int> files_made = 0;
      std::vector<std::thread> threads;
      threads.reserve(kThreads);
      for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&dir, &files_made, t] {
          for (;;) {
            StagedFile file(dir.Path("out" + std::to_string(t)));
            if (file.Create() && file.Write("new") && file.Commit()) ++files_made;
          }
        });
      }
      while (files_made.load() < 1000) std::this_thread::yield();
      kill(getpid(), signal_number);
      for (;;) pause();
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 128 + signal_number) << status;
    Names expected;
    for (int t = 0; t < kThreads; ++t) {
      expected.push_back("out" + std::to_string(t));
      const std::string content = dir.ReadFile(expected.back());
      EXPECT_TRUE(content == "old" || content == "new") << content;
    }
    EXPECT_EQ(dir.List(), expected);
  }
}

TEST(ShownNameTest, ControlBytesAreEscapedAndTheRestKept) {
  EXPECT_EQ(ShownName("plain/na me-ü.mid"), "plain/na me-ü.mid");
  constexpr char kName[] = "a\tb\nc\rd\x1b]0;x\a\x7f\\e\0";
  EXPECT_EQ(ShownName(std::string(kName, sizeof kName - 1)),
            "a\\tb\\nc\\rd\\x1b]0;x\\x07\\x7f\\e\\x00");
}

}  // namespace
}  // namespace output
