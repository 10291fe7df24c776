// The run-time report's " at address SSSS:OOOO" made comparable across
// builds; requires nothing but the standard library.
#pragma once

#include <string>

namespace test_support {

// `text` with every report address replaced by "####:####": the address
// names a place in the source, which moves as the code is edited.
std::string MaskReportAddresses(const std::string& text);

}  // namespace test_support
