// The score warnings of mus taken out of its standard error, for tests of
// other things that expect the rest of it exactly; requires nothing but
// the standard library.
#pragma once

#include <string>

namespace test_support {

// `text` without its lines of the form "mus: PATH:LINE:COLUMN: warning: ...".
std::string WithoutWarningLines(const std::string& text);

}  // namespace test_support
