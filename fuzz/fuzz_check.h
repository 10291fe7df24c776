// The property check of the fuzz targets: a broken property prints what
// broke and aborts, so libFuzzer keeps the input as a crash.
#pragma once

#include <string_view>

namespace mus_fuzz {

// Aborts with `what` and `detail` on standard error unless `holds`.
void Check(bool holds, std::string_view what, std::string_view detail = {});

}  // namespace mus_fuzz
