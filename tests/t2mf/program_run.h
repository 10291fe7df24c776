// Helpers of the t2mf end-to-end tests: run a program and capture its
// output, read and write whole files, and a scratch directory per test.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

namespace t2mf_test {

struct ProgramResult {
  int exit_code = -1;
  std::string out;
  std::string err;
};

// A program started with `arguments` (no shell), its standard output and
// error captured, and the signals it may be sent at their default actions.
class StartedProgram {
 public:
  StartedProgram(const std::string& program, const std::vector<std::string>& arguments);
  StartedProgram(const StartedProgram&) = delete;
  StartedProgram& operator=(const StartedProgram&) = delete;

  pid_t pid() const { return pid_; }
  // Waits for the end; exit_code stays -1 when a signal ended the program.
  ProgramResult Wait();

 private:
  pid_t pid_ = -1;
  int out_ = -1;
  int err_ = -1;
};

// Runs `program` with `arguments` (no shell) and waits for it.
ProgramResult RunProgram(const std::string& program, const std::vector<std::string>& arguments);

// The t2mf binary of this build: $MUS_BUILD_DIR/bin/t2mf.
std::string T2mfPath();

// Runs t2mf with `arguments`.
ProgramResult RunT2mf(const std::vector<std::string>& arguments);

// The CSV that Debian's midicsv makes of the MIDI file at `midi_path`.
std::string Midicsv(const std::string& midi_path);

std::string ReadFile(const std::string& path);
void WriteFile(const std::string& path, const std::string& content);

// An empty directory of its own, removed with the files in it at the end.
class ScratchDir {
 public:
  ScratchDir();
  ~ScratchDir();
  ScratchDir(const ScratchDir&) = delete;
  ScratchDir& operator=(const ScratchDir&) = delete;

  // The path of `name` inside the directory.
  std::string Path(const std::string& name) const { return path_ + "/" + name; }
  // The names of the entries, sorted.
  std::vector<std::string> List() const;

 private:
  std::string path_;
};

}  // namespace t2mf_test
