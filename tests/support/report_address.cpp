/*
 * Rewrites text with one regular expression, compiled on the first call and kept.
 */
#include "support/report_address.h"

#include <regex>

namespace test_support {

std::string MaskReportAddresses(const std::string& text) {
  static const std::regex address("at address [0-9A-F]{4}:[0-9A-F]{4}");
  return std::regex_replace(text, address, "at address ####:####");
}

}  // namespace test_support
