// The I/O floor of mus and t2mf: moves the same bytes as each program, with
// the same buffer sizes and the same process starts, and does no other work.
// Its times are a lower bound that the programs' own times are judged by.
#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

extern char** environ;

namespace bench {
namespace {

constexpr char kUsage[] =
    "usage: io_floor mus TEXT TEXT_BYTES ECHO_BYTES SCORE... [-- COMMAND [ARG...]]\n"
    "       io_floor t2mf EVENTS MIDI MIDI_BYTES\n"
    "mus:  reads standard input and the scores, writes TEXT_BYTES to TEXT and\n"
    "      ECHO_BYTES to standard output, copied from the bytes read, then runs\n"
    "      COMMAND and waits for it.\n"
    "t2mf: reads EVENTS and writes MIDI_BYTES to MIDI, copied from the bytes read.\n";

// The buffer sizes of the programs: mus reads answers in 4 KiB and scores in
// 64 KiB windows and writes its event text and console in 64 KiB pieces;
// t2mf reads its event text in 256 KiB blocks.
constexpr size_t kAnswerBlock = size_t{1} << 12;
constexpr size_t kScoreWindow = size_t{1} << 16;
constexpr size_t kWriteBlock = size_t{1} << 16;
constexpr size_t kEventTextBlock = size_t{1} << 18;

[[noreturn]] void Fail(const std::string& what) {
  throw std::runtime_error(what + ": " + std::strerror(errno));
}

uint64_t ParseCount(std::string_view text) {
  uint64_t value = 0;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size()) {
    throw std::runtime_error("not a byte count: " + std::string(text));
  }
  return value;
}

int Open(const char* path, int flags) {
  int fd = open(path, flags | O_CLOEXEC, 0666);
  if (fd < 0) Fail(path);
  return fd;
}

// Reads up to `size` bytes at `offset`, or from the file position when
// `offset` is negative; 0 at the end.
size_t ReadSome(int fd, char* buffer, size_t size, int64_t offset) {
  for (;;) {
    ssize_t n = offset < 0 ? read(fd, buffer, size) : pread(fd, buffer, size, offset);
    if (n >= 0) return static_cast<size_t>(n);
    if (errno != EINTR) Fail("read");
  }
}

void WriteAll(int fd, const char* bytes, size_t size) {
  while (size > 0) {
    ssize_t n = write(fd, bytes, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) Fail("write");
    bytes += n;
    size -= static_cast<size_t>(n);
  }
}

// An output of a known size, written in kWriteBlock pieces and filled in
// step with the input read, from the input's own bytes.
class PacedOutput {
 public:
  PacedOutput(int fd, uint64_t total, uint64_t input_total)
      : fd_(fd), total_(total), input_total_(input_total), buffer_(kWriteBlock) {}

  // Brings the output up to its share of `input_read` bytes, copying from `chunk`.
  void Follow(uint64_t input_read, std::string_view chunk) {
    uint64_t due = input_total_ == 0 ? total_ : total_ * input_read / input_total_;
    while (written_ < due) {
      size_t take = static_cast<size_t>(std::min<uint64_t>(due - written_, chunk.size()));
      if (chunk.empty()) take = static_cast<size_t>(std::min<uint64_t>(due - written_, 1));
      Put(chunk.empty() ? std::string_view("\0", 1) : chunk.substr(0, take));
    }
  }

  // Writes what is left of the total and what is buffered.
  void Finish(std::string_view chunk) {
    input_total_ = 0;
    Follow(0, chunk);
    WriteAll(fd_, buffer_.data(), used_);
    used_ = 0;
  }

 private:
  void Put(std::string_view bytes) {
    while (!bytes.empty()) {
      size_t take = std::min(bytes.size(), buffer_.size() - used_);
      std::memcpy(buffer_.data() + used_, bytes.data(), take);
      used_ += take;
      written_ += take;
      bytes.remove_prefix(take);
      if (used_ == buffer_.size()) {
        WriteAll(fd_, buffer_.data(), used_);
        used_ = 0;
      }
    }
  }

  int fd_;
  uint64_t total_;
  uint64_t input_total_;
  uint64_t written_ = 0;
  std::vector<char> buffer_;
  size_t used_ = 0;
};

void DrainStandardInput() {
  std::vector<char> buffer(kAnswerBlock);
  while (ReadSome(STDIN_FILENO, buffer.data(), buffer.size(), -1) > 0) {
  }
}

uint64_t TotalSize(const std::vector<const char*>& paths) {
  uint64_t total = 0;
  for (const char* path : paths) {
    struct stat info;
    if (stat(path, &info) != 0) Fail(path);
    total += static_cast<uint64_t>(info.st_size);
  }
  return total;
}

// Runs the converter command as mus does, and waits for it.
void RunCommand(char** argv) {
  pid_t pid;
  int error = posix_spawnp(&pid, argv[0], nullptr, nullptr, argv, environ);
  if (error != 0) {
    errno = error;
    Fail(argv[0]);
  }
  int status;
  while (waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) Fail("wait");
  }
}

// io_floor mus TEXT TEXT_BYTES ECHO_BYTES SCORE... [-- COMMAND...]
void MusFloor(int argc, char** argv) {
  std::vector<const char*> scores;
  int next = 5;
  for (; next < argc && std::string_view(argv[next]) != "--"; ++next) scores.push_back(argv[next]);
  DrainStandardInput();
  uint64_t input_total = TotalSize(scores);
  int text_fd = Open(argv[2], O_RDWR | O_CREAT | O_TRUNC);
  PacedOutput text(text_fd, ParseCount(argv[3]), input_total);
  PacedOutput echo(STDOUT_FILENO, ParseCount(argv[4]), input_total);
  std::vector<char> window(kScoreWindow);
  uint64_t read_total = 0;
  std::string_view chunk;
  for (const char* path : scores) {
    int fd = Open(path, O_RDONLY);
    int64_t offset = 0;
    while (size_t n = ReadSome(fd, window.data(), window.size(), offset)) {
      offset += static_cast<int64_t>(n);
      read_total += n;
      chunk = std::string_view(window.data(), n);
      text.Follow(read_total, chunk);
      echo.Follow(read_total, chunk);
    }
    close(fd);
  }
  text.Finish(chunk);
  if (close(text_fd) != 0) Fail(argv[2]);
  echo.Finish(chunk);
  if (next + 1 < argc) RunCommand(argv + next + 1);
}

// io_floor t2mf EVENTS MIDI MIDI_BYTES
void T2mfFloor(char** argv) {
  int input = Open(argv[2], O_RDONLY);
  struct stat info;
  if (fstat(input, &info) != 0) Fail(argv[2]);
  int output = Open(argv[3], O_WRONLY | O_CREAT | O_TRUNC);
  PacedOutput midi(output, ParseCount(argv[4]), static_cast<uint64_t>(info.st_size));
  std::vector<char> block(kEventTextBlock);
  uint64_t read_total = 0;
  std::string_view chunk;
  while (size_t n = ReadSome(input, block.data(), block.size(), -1)) {
    read_total += n;
    chunk = std::string_view(block.data(), n);
    midi.Follow(read_total, chunk);
  }
  midi.Finish(chunk);
  if (close(output) != 0) Fail(argv[3]);
  close(input);
}

bool Run(int argc, char** argv) {
  std::string_view mode = argc > 1 ? argv[1] : "";
  if (mode == "mus" && argc >= 5) {
    MusFloor(argc, argv);
    return true;
  }
  if (mode == "t2mf" && argc == 5) {
    T2mfFloor(argv);
    return true;
  }
  return false;
}

}  // namespace
}  // namespace bench

int main(int argc, char** argv) {
  try {
    if (bench::Run(argc, argv)) return 0;
  } catch (const std::exception& error) {
    std::fprintf(stderr, "io_floor: %s\n", error.what());
    return 1;
  }
  std::fputs(bench::kUsage, stderr);
  return 2;
}
