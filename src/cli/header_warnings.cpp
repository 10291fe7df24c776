#include "cli/header_warnings.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "runtime/text_ops.h"
#include "t2mf/quoted_field.h"

namespace mus {

namespace {

// Fields are taken by position, bar length from the left end and tempo from the right. The text of
// the shared-columns warning names both widths in words of its own, so it must change with them.
constexpr size_t kBarColumns = 5;
constexpr size_t kTempoColumns = 8;
constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
// The longest usual bar, in quarter notes: 12/4 is more often 3/4 misread.
constexpr float kLongestUsualBar = 8;

// What the header gives, said after every header warning.
std::string Gives(std::string_view line, const ScoreHeader& header) {
  return "bar length " + t2mf::Quoted(LeftPart(line, static_cast<long>(kBarColumns))) + " gives " +
         header.time_signature_text + ", tempo field " +
         t2mf::Quoted(RightPart(line, static_cast<long>(kTempoColumns))) + " gives division " +
         header.division_text;
}

// Plain ASCII ranges do not depend on the locale and accept negative char values, which
// std::isalpha does not.
bool IsLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

// A bar of a whole number of quarter notes, from 1 to 8: 4/4, 3/4, 6/4 ...
bool IsUsualMeter(const ScoreHeader& header) {
  // The bar length counts whole notes: 0.75 gives 3 quarters and passes, 0.875 gives 3.5 and does
  // not. Such fractions are exact in binary, so the comparison with floor needs no tolerance.
  const float quarters = header.bar_length * 4;
  return quarters >= 1 && quarters <= kLongestUsualBar && quarters == std::floor(quarters);
}

class HeaderWarnings {
 public:
  HeaderWarnings(std::string_view path, std::string_view line, const ScoreHeader& header,
                 std::vector<Diagnostic>& warnings)
      : path_(path), line_(line), header_(header), warnings_(warnings) {}

  void Add() {
    const int size = std::max(1, static_cast<int>(line_.size()));
    // Columns count bytes here: the mark fills columns 1 to 3 and leaves two of the five
    // bar-length columns for the number.
    if (line_.starts_with(kByteOrderMark)) {
      Warn(1, 3, "byte-order-mark",
           "the file starts with a UTF-8 byte-order mark, read as part of the bar length; "
           "save the score without it");
    }
    if (FieldsShareText()) {
      Warn(1, size, "header-shared-columns",
           "the bar length (the first 5 characters) and the tempo field (the last 8) share "
           "columns in a header of " +
               std::to_string(line_.size()) + " characters: " + Gives(line_, header_));
    }
    // Only the first tab is reported, and likewise the first letter below; find counts from 0,
    // columns from 1.
    if (size_t tab = line_.find('\t'); tab != std::string_view::npos) {
      const int column = static_cast<int>(tab) + 1;
      Warn(column, column, "header-tab",
           "the header holds a tab, which counts as one column: " + Gives(line_, header_));
    }
    const auto letter = std::find_if(line_.begin(), line_.end(), IsLetter);
    if (letter != line_.end()) {
      const int column = static_cast<int>(letter - line_.begin()) + 1;
      Warn(column, column, "header-letter",
           "the header holds the letter \"" + std::string(1, *letter) +
               "\", which ends the number it stands in: " + Gives(line_, header_));
    }
    AddMeterWarning();
  }

 private:
  // The two fields overlap in a line shorter than 13 characters; only a
  // character other than a blank in the overlap is read twice.
  bool FieldsShareText() const {
    // The tempo field's first index, or 0 when the line is no longer than that field. With 10
    // characters the tempo starts at index 2 and the bar length ends before 5, so indexes 2 to 4
    // are read twice; with 13 both bounds are 5 and the loop does not run.
    const size_t first = line_.size() > kTempoColumns ? line_.size() - kTempoColumns : 0;
    const size_t last = std::min(line_.size(), kBarColumns);
    for (size_t i = first; i < last; ++i) {
      if (line_[i] != ' ') return true;
    }
    return false;
  }

  void AddMeterWarning() {
    // A line shorter than the field ends the marked range early; for an empty line the max below
    // still gives columns 1 to 1.
    const int bar_end = static_cast<int>(std::min(line_.size(), kBarColumns));
    // Zero is tested first so that it gets its own message; at most one of the two warnings is
    // added.
    if (header_.beats_per_bar == 0) {
      Warn(1, std::max(1, bar_end), "time-signature-zero",
           "the header gives the time signature 0/4: " + Gives(line_, header_) +
               "; the bar length counts whole notes (1 for 4/4)");
    } else if (!IsUsualMeter(header_)) {
      Warn(1, std::max(1, bar_end), "unusual-meter",
           "the bar is no usual meter: " + Gives(line_, header_) +
               "; the bar length counts whole notes (1 for 4/4, 0.75 for 3/4)");
    }
  }

  void Warn(int column, int end_column, std::string code, std::string message) {
    // Filled by position, in the order of Diagnostic's members. Path and line are copied into
    // strings, so the warning does not depend on the views held here.
    warnings_.push_back({std::string(path_), 1, column, end_column, Severity::kWarning,
                         std::move(code), std::move(message), std::string(line_)});
  }

  // Views and references to the caller's data, so an object must not outlive the call that made
  // it.
  std::string_view path_;
  std::string_view line_;
  const ScoreHeader& header_;
  std::vector<Diagnostic>& warnings_;
};

}  // namespace

void AddHeaderWarnings(std::string_view path, std::string_view line, const ScoreHeader& header,
                       std::vector<Diagnostic>& warnings) {
  HeaderWarnings(path, line, header, warnings).Add();
}

}  // namespace mus
