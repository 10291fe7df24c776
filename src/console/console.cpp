#include "console/console.h"

#include <optional>

#include "runtime/copy_bytes.h"
#include "runtime/number.h"
#include "runtime/number_text.h"
#include "runtime/run_time_error.h"
#include "runtime/text_to_number.h"

namespace mus {

namespace {

constexpr std::string_view kRedo = "Redo from start";

bool OnlyBlanks(std::string_view text) { return text.find_first_not_of(' ') == text.npos; }

// A text answer: a quoted text, or everything up to a comma without its
// trailing blanks; anything but blanks after it makes the answer invalid.
std::optional<std::string> ParseTextAnswer(std::string_view line) {
  size_t start = line.find_first_not_of(' ');
  if (start == line.npos) return std::string();
  line.remove_prefix(start);
  if (line.front() == '"') {
    size_t close = line.find('"', 1);
    if (close == line.npos) return std::string(line.substr(1));
    if (!OnlyBlanks(line.substr(close + 1))) return std::nullopt;
    return std::string(line.substr(1, close - 1));
  }
  size_t comma = line.find(',');
  if (comma != line.npos) return std::nullopt;
  size_t last = line.find_last_not_of(' ');
  return std::string(line.substr(0, last + 1));
}

}  // namespace

Console::Console(ConsoleOutput& output, AnswerSource& answers)
    : output_(output), answers_(answers) {}

void Console::ClearScreen() {
  if (output_.IsTerminal()) output_.Write("\x1b[H\x1b[2J");
  used_columns_ = 0;
}

void Console::NewLine() {
  output_.Write("\n");
  used_columns_ = 0;
}

void Console::EndOpenLine() {
  if (used_columns_ != 0) NewLine();
}

void Console::WriteWrapped(std::string_view text) {
  while (!text.empty()) {
    if (used_columns_ == kWidth) {
      output_.Write("\n");
      used_columns_ = 0;
    }
    size_t piece = std::min(text.size(), static_cast<size_t>(kWidth - used_columns_));
    output_.WriteText(text.substr(0, piece));
    used_columns_ += static_cast<int>(piece);
    text.remove_prefix(piece);
  }
}

void Console::NoteShown(std::string_view text) {
  for (size_t left = text.size(); left > 0;) {
    if (used_columns_ == kWidth) used_columns_ = 0;
    size_t piece = std::min(left, static_cast<size_t>(kWidth - used_columns_));
    used_columns_ += static_cast<int>(piece);
    left -= piece;
  }
}

void Console::ShowFitted(std::string_view text, bool line_end) {
  size_t room = static_cast<size_t>(kWidth - used_columns_);
  if (text.size() <= room) {
    // The usual case: the text fits on the line and goes out in one piece
    // (at exactly the room left, the cursor waits in column 80).
    output_.WriteText(text);
    used_columns_ += static_cast<int>(text.size());
  } else {
    if (used_columns_ != 0) NewLine();
    WriteWrapped(text);
  }
  if (line_end) NewLine();
}

inline bool Console::ShowInBuffer(std::span<const ShownText> texts) {
  // Texts that fit take at most a whole line each, and a line end.
  char* out = output_.TextRoom(texts.size() * (kWidth + 1));
  if (out == nullptr) return false;
  // The room left on the cursor's line, 0 while the deferred wrap waits.
  size_t room = static_cast<size_t>(kWidth - used_columns_);
  for (const ShownText& shown : texts) {
    // Read before the copy, which might have stored over them.
    const size_t size = shown.text.size();
    const bool line_end = shown.line_end;
    // What is copied so far counts only once all of it is shown.
    if (size > room) return false;
    CopyShortBytes(out, shown.text.data(), size);
    out += size;
    room -= size;
    if (line_end) {
      *out++ = '\n';
      room = kWidth;
    }
  }
  output_.EndText(out);
  used_columns_ = kWidth - static_cast<int>(room);
  return true;
}

void Console::Show(std::span<const ShownText> texts) {
  if (!ShowInBuffer(texts)) ShowEach(texts);
}

void Console::ShowEach(std::span<const ShownText> texts) {
  for (const ShownText& shown : texts) ShowFitted(shown.text, shown.line_end);
}

void Console::ShowNumber(float value, bool line_end) { ShowFitted(ShownNumber(value), line_end); }

std::string Console::AskWithDefault(std::string_view label, std::string_view default_text) {
  ShowText(label, false);
  ShowText(default_text, false);
  ShowText("> ", false);
  return AskText("");
}

void Console::RedoFromStart(std::string_view message) {
  NewLine();
  if (!message.empty()) ShowText(message, true);
  ShowText(kRedo, true);
}

std::string Console::ReadAnswerLine(std::string_view prompt) {
  WriteWrapped(prompt);
  WriteWrapped("? ");
  std::string line = answers_.ReadAnswer(*this);
  NewLine();
  return line;
}

std::string Console::AskText(std::string_view prompt) {
  for (;;) {
    std::string line = ReadAnswerLine(prompt);
    if (std::optional<std::string> answer = ParseTextAnswer(line)) return *answer;
    RedoFromStart({});
  }
}

float Console::AskNumber(std::string_view prompt) {
  for (;;) {
    std::string line = ReadAnswerLine(prompt);
    std::string failure;
    try {
      NumberReading reading = ReadNumber(line);
      float value = Store(reading.value);
      if (OnlyBlanks(std::string_view(line).substr(reading.length))) return value;
    } catch (const RunTimeError& error) {
      failure = error.message();
    }
    RedoFromStart(failure);
  }
}

}  // namespace mus
