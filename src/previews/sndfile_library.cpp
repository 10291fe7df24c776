/*
 * Opens a shared library with dlopen and fills one typed function pointer for each entry point by
 * dlsym; the pointers are null until Load() runs, so it must succeed before a caller goes through
 * them.
 */
#include "previews/sndfile_library.h"

#include <dlfcn.h>

#include <string>

namespace previews {

template <typename Function>
bool SndfileLibrary::Find(const char* name, Function& function) {
  function = reinterpret_cast<Function>(dlsym(handle_, name));
  return function != nullptr;
}

output::Status SndfileLibrary::Load() {
  handle_ = dlopen(soname_, RTLD_NOW | RTLD_LOCAL);
  if (handle_ == nullptr) {
    const char* reason = dlerror();
    return output::Status::Failure(std::string("cannot load libsndfile (") +
                                   (reason != nullptr ? reason : soname_) + "): install " +
                                   kPackage);
  }
  // The braced list is built before the loop starts, so all five lookups run even when an early
  // one fails; the message names the first one missing in this order.
  for (const auto& [name, found] :
       {std::pair{"sf_open_virtual", Find("sf_open_virtual", open_virtual)},
        std::pair{"sf_writef_float", Find("sf_writef_float", writef_float)},
        std::pair{"sf_command", Find("sf_command", command)},
        std::pair{"sf_close", Find("sf_close", close)},
        std::pair{"sf_strerror", Find("sf_strerror", strerror)}}) {
    if (!found) {
      return output::Status::Failure(std::string(soname_) + " lacks " + name + ": install " +
                                     kPackage + " (libsndfile 1.1 or later)");
    }
  }
  return {};
}

}  // namespace previews
