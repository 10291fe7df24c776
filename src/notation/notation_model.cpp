/*
 * Formats a warning as one line of text, without file and line number when it names no score file.
 */
#include "notation/notation_model.h"

namespace mus::notation {

std::string WarningText(const Warning& warning) {
  std::string text = "mus: ";
  if (!warning.score_file.empty()) {
    text += warning.score_file + ":" + std::to_string(warning.line_number) + ": ";
  }
  return text + "notation: " + warning.message;
}

}  // namespace mus::notation
