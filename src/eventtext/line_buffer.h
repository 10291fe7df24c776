// A line of text built in place, for the event lines that every note makes:
// appends are copies into storage kept from line to line, so that building a
// line makes no allocation and the finished line goes out in one piece.
#pragma once

#include <string>
#include <string_view>

#include "runtime/copy_bytes.h"
#include "runtime/number_text.h"

namespace mus {

class LineBuffer {
 public:
  void Append(std::string_view text) {
    MakeRoom(text.size());
    CopyBytes(storage_.data() + size_, text.data(), text.size());
    size_ += text.size();
  }

  // Sets the text to `text`, a copy into the kept storage.
  void Assign(std::string_view text) {
    size_ = 0;
    Append(text);
  }

  void AppendNumberText(float value) {
    MakeRoom(kLongestNumberText);
    size_ = static_cast<size_t>(WriteNumberText(storage_.data() + size_, value) - storage_.data());
  }

  // For a line built through a cursor, which keeps the buffer's own state
  // out of the way of the copies: the text is emptied and room made for
  // `most` bytes; returns where they go. SetEnd then ends the text at the
  // cursor, inside that room.
  char* Restart(size_t most) {
    size_ = 0;
    MakeRoom(most);
    return storage_.data();
  }
  void SetEnd(const char* end) { size_ = static_cast<size_t>(end - storage_.data()); }

  std::string_view text() const { return std::string_view(storage_.data(), size_); }

  // True when the text is `other`.
  friend bool operator==(const LineBuffer& line, std::string_view other) {
    return line.text() == other;
  }

 private:
  // Lines longer than this are rare (a long pitch text or channel text):
  // they grow the storage once.
  static constexpr size_t kUsualRoom = 256;

  void MakeRoom(size_t more) {
    if (more > storage_.size() - size_) Grow(more);
  }
  // Out of line, being rare: the lines that fit then set up no stack frame
  // for it.
  [[gnu::noinline]] void Grow(size_t more) { storage_.resize(2 * (size_ + more)); }

  std::string storage_ = std::string(kUsualRoom, '\0');
  size_t size_ = 0;
};

}  // namespace mus
