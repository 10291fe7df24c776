// For tests: an echo that keeps what is shown as one text, each line end as
// "\n", without the console's 80-column rules (short texts show the same).
#pragma once

#include <string>
#include <string_view>

#include "runtime/echo.h"

namespace mus {

class TextEcho : public Echo {
 public:
  void Show(std::span<const ShownText> texts) override {
    for (const ShownText& shown : texts) {
      text_ += shown.text;
      if (shown.line_end) text_ += '\n';
    }
  }
  const std::string& text() const { return text_; }

 private:
  std::string text_;
};

}  // namespace mus
