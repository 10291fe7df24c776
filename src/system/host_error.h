// The run's messages for host errors (errno values) met while opening,
// reading or writing a file.
#pragma once

#include <string>

namespace mus {

// The message for an error of an open (`opening`) or of a read or write.
std::string HostErrorMessage(int error, bool opening);

}  // namespace mus
