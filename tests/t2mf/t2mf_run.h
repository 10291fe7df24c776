// What the t2mf end-to-end tests add to the shared test support: the t2mf
// of this build run on arguments, and MIDI files read back by midicsv.
#pragma once

#include <string>
#include <vector>

#include "support/file_contents.h"
#include "support/program_run.h"
#include "support/scratch_directory.h"

namespace t2mf_test {

using test_support::ProgramResult;
using test_support::ReadFile;
using test_support::RunProgram;
using test_support::ScratchDirectory;
using test_support::StartedProgram;
using test_support::WriteFile;

// The t2mf binary of this build: $MUS_BUILD_DIR/bin/t2mf.
std::string T2mfPath();

// Runs t2mf with `arguments`.
ProgramResult RunT2mf(const std::vector<std::string>& arguments);

// The CSV that Debian's midicsv makes of the MIDI file at `midi_path`.
std::string Midicsv(const std::string& midi_path);

}  // namespace t2mf_test
