// The result of an operation that can fail: done, or failed with a message
// for the user (such as "out.svg: disk full"). Used by the command-line mode,
// the previews and the writer in place of "an empty string means done".
#pragma once

#include <string>
#include <utility>

namespace output {

class [[nodiscard]] Status {
 public:
  // Done.
  Status() = default;
  // Failed with `message`, which must not be empty.
  static Status Failure(std::string message) { return Status(std::move(message)); }

  bool ok() const { return message_.empty(); }
  // What failed; empty when ok().
  const std::string& message() const { return message_; }

 private:
  explicit Status(std::string message) : message_(std::move(message)) {}

  std::string message_;
};

}  // namespace output
