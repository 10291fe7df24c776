/*
 * Moves whole files between disk and a string through binary streams, so no byte is translated.
 */
#include "support/file_contents.h"

#include <fstream>
#include <sstream>
#include <stdexcept>

namespace test_support {

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + path);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

void WriteFile(const std::string& path, std::string_view bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  // Flushing brings out errors of buffered writes that the destructor would swallow; a failed open
  // shows here too.
  if (!out.flush()) throw std::runtime_error("cannot write " + path);
}

}  // namespace test_support
