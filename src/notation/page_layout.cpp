#include "notation/page_layout.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <string>

namespace mus::notation {
namespace {

// A4, in millimetres.
constexpr long double kPageWidth = 210;
constexpr long double kPageHeight = 297;
constexpr long double kMargin = 12;
constexpr long double kTitleSpace = 30;  // above the first system
constexpr long double kLargestStaff = 7;
// MusicXML measures in tenths of the space between staff lines: a staff is 40.
constexpr long double kStaffTenths = 40;
// Between the staves of a system, in staff heights.
constexpr long double kStaffGap = 1.5L;
// What a staff takes up in a system with its gap and the marks readers add
// below it (dynamics), in staff heights: what the staff size is chosen by.
constexpr long double kStaffShare = 3.2L;

std::string Tenths(long double millimetres, long double staff_height) {
  return std::to_string(std::lround(millimetres * kStaffTenths / staff_height));
}

std::string Hundredths(long double value) {
  char text[32];
  auto result = std::to_chars(text, text + sizeof(text), static_cast<double>(value),
                              std::chars_format::fixed, 2);
  return std::string(text, result.ptr);
}

}  // namespace

float StaffHeightMillimetres(size_t parts) {
  const long double staves = static_cast<long double>(std::max<size_t>(parts, 1));
  const long double room = kPageHeight - 2 * kMargin - kTitleSpace;
  const long double height = room / (staves * kStaffShare);
  return static_cast<float>(std::min(kLargestStaff, height));
}

void WriteDefaults(XmlWriter& xml, size_t parts) {
  const long double staff = StaffHeightMillimetres(parts);
  const auto tenths = [staff](long double millimetres) { return Tenths(millimetres, staff); };
  xml.Open("defaults");
  xml.Open("scaling");
  xml.Leaf("millimeters", Hundredths(staff));
  xml.Leaf("tenths", "40");
  xml.Close();
  xml.Open("page-layout");
  xml.Leaf("page-height", tenths(kPageHeight));
  xml.Leaf("page-width", tenths(kPageWidth));
  xml.Open("page-margins", {{"type", "both"}});
  xml.Leaf("left-margin", tenths(kMargin));
  xml.Leaf("right-margin", tenths(kMargin));
  xml.Leaf("top-margin", tenths(kMargin));
  xml.Leaf("bottom-margin", tenths(kMargin));
  xml.Close();
  xml.Close();
  xml.Open("system-layout");
  xml.Open("system-margins");
  xml.Leaf("left-margin", "0");
  xml.Leaf("right-margin", "0");
  xml.Close();
  xml.Leaf("system-distance", tenths(staff * kStaffGap * 2));
  xml.Leaf("top-system-distance", tenths(kTitleSpace));
  xml.Close();
  xml.Open("staff-layout");
  xml.Leaf("staff-distance", tenths(staff * kStaffGap));
  xml.Close();
  xml.Close();
}

}  // namespace mus::notation

namespace mus::notation {

void WriteTitleCredits(XmlWriter& xml, size_t parts, std::string_view title,
                       std::string_view subtitle) {
  if (title.empty()) return;
  const long double staff = StaffHeightMillimetres(parts);
  // One credit, so that readers keep the subtitle on a line of its own
  // under the title rather than both at one place.
  xml.Open("credit", {{"page", "1"}});
  xml.Leaf("credit-type", "title");
  xml.Leaf("credit-words", title,
           {{"default-x", Tenths(kPageWidth / 2, staff)},
            {"default-y", Tenths(kPageHeight - kMargin, staff)},
            {"justify", "center"},
            {"valign", "top"},
            {"font-size", "22"}});
  if (!subtitle.empty()) {
    xml.LineLeaf("credit-words", subtitle, {{"font-size", "14"}});
  }
  xml.Close();
}

}  // namespace mus::notation
