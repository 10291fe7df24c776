// Programs the tests find on PATH, and the figures sox reads from a sound
// file. Requires sox on PATH for SoxStat (scripts/install-deps installs it).
#pragma once

#include <map>
#include <string>

namespace test_support {

// The program `name` as the shell would find it on PATH; empty when absent.
std::string Which(const std::string& name);

// The figures of `sox FILE -n stat`, by name ("Length (seconds)", ...);
// empty when sox cannot read the file.
std::map<std::string, double> SoxStat(const std::string& path);

}  // namespace test_support
