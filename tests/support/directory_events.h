// For tests that wait for another program's files: waits on the kernel's
// notice of each change in a directory (inotify), never on a timer.
// Requires Linux; the directory must exist.
#pragma once

#include <chrono>
#include <functional>
#include <string>

namespace test_support {

// Returns once `done` holds, asked at once and again after every entry of
// `directory` that is made, moved in or out, written and closed, or removed.
// False when it still fails after `limit`, which only bounds a test whose
// program went wrong.
bool WaitForDirectory(const std::string& directory, const std::function<bool()>& done,
                      std::chrono::seconds limit = std::chrono::seconds(120));

}  // namespace test_support
