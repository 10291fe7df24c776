// What the conversion shows while it works: texts, each with or without the
// line end. The console implements it; the units below the dialogue write
// their echo here and know nothing of questions or terminals.
#pragma once

#include <span>
#include <string_view>

namespace mus {

// One text to show, and whether the line ends after it.
struct ShownText {
  std::string_view text;
  bool line_end = false;
};

class Echo {
 public:
  virtual ~Echo() = default;
  // Shows each text at the cursor in turn, ending the line after each one
  // whose `line_end` is set. A score line's whole echo is one call, so that
  // the hot path pays for one virtual call per line, not one per text.
  virtual void Show(std::span<const ShownText> texts) = 0;
  // Shows `text` at the cursor, then ends the line when `line_end` is set.
  void ShowText(std::string_view text, bool line_end) {
    ShownText one{text, line_end};
    Show({&one, 1});
  }
};

}  // namespace mus
