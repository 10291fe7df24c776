// The bytes a Linux terminal sends for the editing keys, for the tests that
// type at the line editor, in memory or through a pseudo-terminal.
#pragma once

#include <string>

namespace test_support {

inline const std::string kLeft = "\x1b[D";
inline const std::string kRight = "\x1b[C";
inline const std::string kUp = "\x1b[A";
inline const std::string kDown = "\x1b[B";
inline const std::string kHome = "\x1b[H";
inline const std::string kEnd = "\x1b[F";
inline const std::string kInsert = "\x1b[2~";
inline const std::string kDelete = "\x1b[3~";
inline const std::string kWordLeft = "\x1b[1;5D";
inline const std::string kWordRight = "\x1b[1;5C";
inline const std::string kEraseToEnd = "\x1b[1;5F";
inline const std::string kBackspace = "\x7f";
inline const std::string kEscape = "\x1b";
inline const std::string kBreak = "\x03";

inline std::string Repeat(const std::string& keys, int times) {
  std::string all;
  for (int i = 0; i < times; ++i) all += keys;
  return all;
}

}  // namespace test_support
