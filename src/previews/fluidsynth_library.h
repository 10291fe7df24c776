// FluidSynth, loaded at run time: the few functions the sound renderer
// calls, found in libfluidsynth.so.3 only when a sound is asked for, so the
// programs start without the library and its dependencies.
// Requires FluidSynth's headers at build time, for the exact signatures.
#pragma once

#include <fluidsynth.h>

#include <string>

namespace previews {

class FluidSynthLibrary {
 public:
  // The shared library that Debian's libfluidsynth3 installs.
  static constexpr const char* kSoname = "libfluidsynth.so.3";
  static constexpr const char* kPackage = "libfluidsynth3";

  // The library stays loaded until the process ends: GLib, which it brings
  // in, keeps state that must not be unloaded.
  // `soname` is the library to load.
  explicit FluidSynthLibrary(const char* soname = kSoname) : soname_(soname) {}
  FluidSynthLibrary(const FluidSynthLibrary&) = delete;
  FluidSynthLibrary& operator=(const FluidSynthLibrary&) = delete;

  // Loads the library and every function below, and silences FluidSynth's
  // own log so that failures are told once, by the caller. Returns false
  // with a message that names the package to install.
  [[nodiscard]] bool Load(std::string& error);

  decltype(&::new_fluid_settings) new_settings = nullptr;
  decltype(&::delete_fluid_settings) delete_settings = nullptr;
  decltype(&::fluid_settings_setnum) settings_setnum = nullptr;
  decltype(&::fluid_settings_setint) settings_setint = nullptr;
  decltype(&::fluid_settings_setstr) settings_setstr = nullptr;
  decltype(&::new_fluid_synth) new_synth = nullptr;
  decltype(&::delete_fluid_synth) delete_synth = nullptr;
  decltype(&::fluid_synth_sfload) synth_sfload = nullptr;
  decltype(&::fluid_synth_system_reset) synth_system_reset = nullptr;
  decltype(&::fluid_synth_write_float) synth_write_float = nullptr;
  decltype(&::new_fluid_player) new_player = nullptr;
  decltype(&::delete_fluid_player) delete_player = nullptr;
  decltype(&::fluid_player_add_mem) player_add_mem = nullptr;
  decltype(&::fluid_player_play) player_play = nullptr;
  decltype(&::fluid_player_get_status) player_get_status = nullptr;
  decltype(&::fluid_set_log_function) set_log_function = nullptr;
  decltype(&::fluid_synth_set_gain) synth_set_gain = nullptr;
  decltype(&::fluid_player_stop) player_stop = nullptr;
  decltype(&::fluid_player_get_current_tick) player_get_current_tick = nullptr;
  decltype(&::new_fluid_audio_driver) new_audio_driver = nullptr;
  decltype(&::delete_fluid_audio_driver) delete_audio_driver = nullptr;

 private:
  void SilenceGLib();
  void SilenceAlsa();

  template <typename Function>
  bool Find(const char* name, Function& function, std::string& error);

  const char* soname_;
  void* handle_ = nullptr;
};

}  // namespace previews
