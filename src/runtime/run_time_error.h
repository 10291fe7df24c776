// The one failure that ends a run: a message of the system's own ("Overflow",
// "Bad file name", ...) and the place in the program where it was raised.
// Thrown anywhere below main, caught once in main, which writes the report.
#pragma once

#include <cstdint>
#include <exception>
#include <optional>
#include <source_location>
#include <string>
#include <utility>

namespace mus {

// Where in a score file a failure happened: added by the track conversion
// on its way out, for a report that names the file and the line. The
// dialogue's own report does not show it.
struct ScoreLocation {
  std::string score_path;
  int64_t line_number = 0;          // 0: before the first line was read
  std::optional<std::string> line;  // the line as read, when it could be read whole
};

class RunTimeError : public std::exception {
 public:
  // `where` names the raising place; helpers that raise on behalf of their
  // caller pass the caller's location on, so the address tells them apart.
  explicit RunTimeError(std::string message,
                        std::source_location where = std::source_location::current());
  // `detail` says what was wrong in terms of the score ("event time 10000020
  // needs more than 7 digits"), for the located report; the dialogue's own
  // report shows the message alone.
  RunTimeError(std::string message, std::string detail,
               std::source_location where = std::source_location::current());

  // Ctrl+C typed while an answer is edited: the run ends without a message line.
  static RunTimeError Break();

  const char* what() const noexcept override { return message_.c_str(); }
  const std::string& message() const { return message_; }
  const std::string& detail() const { return detail_; }
  bool is_break() const { return is_break_; }
  const std::optional<ScoreLocation>& location() const { return location_; }
  void set_location(ScoreLocation location) { location_ = std::move(location); }
  void set_detail(std::string detail) { detail_ = std::move(detail); }

  // The place as four hex digits, ":" and four hex digits ("0A1F:03C4"); the
  // same for the same raising place in every run and every build directory.
  std::string Address() const;

 private:
  std::string message_;
  std::string detail_;
  uint32_t place_ = 0;
  bool is_break_ = false;
  std::optional<ScoreLocation> location_;
};

}  // namespace mus
