// The one failure that ends a run: a message of the system's own ("Overflow",
// "Bad file name", ...) and the place in the program where it was raised.
// Thrown anywhere below main, caught once in main, which writes the report.
#pragma once

#include <cstdint>
#include <exception>
#include <source_location>
#include <string>

namespace mus {

class RunTimeError : public std::exception {
 public:
  // `where` names the raising place; helpers that raise on behalf of their
  // caller pass the caller's location on, so the address tells them apart.
  explicit RunTimeError(std::string message,
                        std::source_location where = std::source_location::current());

  // Ctrl+C typed while an answer is edited: the run ends without a message line.
  static RunTimeError Break();

  const char* what() const noexcept override { return message_.c_str(); }
  const std::string& message() const { return message_; }
  bool is_break() const { return is_break_; }

  // The place as four hex digits, ":" and four hex digits ("0A1F:03C4"); the
  // same for the same raising place in every run and every build directory.
  std::string Address() const;

 private:
  std::string message_;
  uint32_t place_ = 0;
  bool is_break_ = false;
};

}  // namespace mus
