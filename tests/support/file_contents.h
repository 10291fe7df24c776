// Whole files read and written in one call, for tests and fuzz targets;
// requires nothing but the standard library.
#pragma once

#include <string>
#include <string_view>

namespace test_support {

// The file's bytes; throws std::runtime_error when it cannot be read.
std::string ReadFile(const std::string& path);

// Replaces the file's contents by `bytes`, creating it when missing; throws
// std::runtime_error when it cannot be written.
void WriteFile(const std::string& path, std::string_view bytes);

}  // namespace test_support
