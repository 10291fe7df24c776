// What the conversion shows while it works: texts, each with or without the
// line end. The console implements it; the units below the dialogue write
// their echo here and know nothing of questions or terminals.
#pragma once

#include <string_view>

namespace mus {

class Echo {
 public:
  virtual ~Echo() = default;
  // Shows `text` at the cursor, then ends the line when `line_end` is set.
  virtual void ShowText(std::string_view text, bool line_end) = 0;
};

}  // namespace mus
