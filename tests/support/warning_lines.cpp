/*
 * Copies text line by line, leaving out those that look like warnings.
 */
#include "support/warning_lines.h"

namespace test_support {

std::string WithoutWarningLines(const std::string& text) {
  std::string kept;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    // Steps past the newline, so kept lines keep theirs; a last line may have none.
    end = end == std::string::npos ? text.size() : end + 1;
    const std::string line = text.substr(start, end - start);
    if (!line.starts_with("mus: ") || line.find(": warning: ") == std::string::npos) kept += line;
    start = end;
  }
  return kept;
}

}  // namespace test_support
