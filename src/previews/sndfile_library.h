// libsndfile, loaded at run time: the few functions the sound encoder calls,
// found in libsndfile.so.1 only when a compressed sound file is asked for.
// Requires libsndfile's header at build time, for the exact signatures.
#pragma once

#include <sndfile.h>

#include "output/status.h"

namespace previews {

class SndfileLibrary {
 public:
  // The shared library that Debian's libsndfile1 installs.
  static constexpr const char* kSoname = "libsndfile.so.1";
  static constexpr const char* kPackage = "libsndfile1";

  // The library stays loaded until the process ends. `soname` is the
  // library to load.
  explicit SndfileLibrary(const char* soname = kSoname) : soname_(soname) {}
  SndfileLibrary(const SndfileLibrary&) = delete;
  SndfileLibrary& operator=(const SndfileLibrary&) = delete;

  // Loads the library and every function below; a failure names the
  // package to install.
  output::Status Load();

  decltype(&::sf_open_virtual) open_virtual = nullptr;
  decltype(&::sf_writef_float) writef_float = nullptr;
  decltype(&::sf_command) command = nullptr;
  decltype(&::sf_close) close = nullptr;
  decltype(&::sf_strerror) strerror = nullptr;

 private:
  template <typename Function>
  bool Find(const char* name, Function& function);

  const char* soname_;
  void* handle_ = nullptr;
};

}  // namespace previews
