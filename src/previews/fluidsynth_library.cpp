#include "previews/fluidsynth_library.h"

#include <dlfcn.h>

namespace previews {

template <typename Function>
bool FluidSynthLibrary::Find(const char* name, Function& function, std::string& error) {
  function = reinterpret_cast<Function>(dlsym(handle_, name));
  if (function == nullptr) {
    error = std::string(soname_) + " lacks " + name + ": install " + kPackage +
            " (FluidSynth 2.2 or later)";
    return false;
  }
  return true;
}

bool FluidSynthLibrary::Load(std::string& error) {
  handle_ = dlopen(soname_, RTLD_NOW | RTLD_LOCAL);
  if (handle_ == nullptr) {
    const char* reason = dlerror();
    error = std::string("cannot load FluidSynth (") + (reason != nullptr ? reason : soname_) +
            "): install " + kPackage;
    return false;
  }
  const bool found = Find("new_fluid_settings", new_settings, error) &&
                     Find("delete_fluid_settings", delete_settings, error) &&
                     Find("fluid_settings_setnum", settings_setnum, error) &&
                     Find("fluid_settings_setint", settings_setint, error) &&
                     Find("fluid_settings_setstr", settings_setstr, error) &&
                     Find("new_fluid_synth", new_synth, error) &&
                     Find("delete_fluid_synth", delete_synth, error) &&
                     Find("fluid_synth_sfload", synth_sfload, error) &&
                     Find("fluid_synth_system_reset", synth_system_reset, error) &&
                     Find("fluid_synth_write_float", synth_write_float, error) &&
                     Find("new_fluid_player", new_player, error) &&
                     Find("delete_fluid_player", delete_player, error) &&
                     Find("fluid_player_add_mem", player_add_mem, error) &&
                     Find("fluid_player_play", player_play, error) &&
                     Find("fluid_player_get_status", player_get_status, error) &&
                     Find("fluid_set_log_function", set_log_function, error) &&
                     Find("fluid_synth_set_gain", synth_set_gain, error) &&
                     Find("fluid_player_stop", player_stop, error) &&
                     Find("fluid_player_get_current_tick", player_get_current_tick, error) &&
                     Find("new_fluid_audio_driver", new_audio_driver, error) &&
                     Find("delete_fluid_audio_driver", delete_audio_driver, error);
  if (!found) {
    return false;
  }
  for (int level = FLUID_PANIC; level < LAST_LOG_LEVEL; ++level) {
    set_log_function(level, nullptr, nullptr);
  }
  SilenceGLib();
  SilenceAlsa();
  return true;
}

void FluidSynthLibrary::SilenceGLib() {
  // The SoundFont readers below FluidSynth report a damaged file through
  // GLib's log as well; the caller's one message says it better. GLib is
  // reached through FluidSynth's own dependencies, never linked here.
  using LogHandler = void (*)(const char* domain, int level, const char* message, void* data);
  using SetDefaultHandler = LogHandler (*)(LogHandler handler, void* data);
  const auto set_default_handler =
      reinterpret_cast<SetDefaultHandler>(dlsym(handle_, "g_log_set_default_handler"));
  if (set_default_handler != nullptr) {
    set_default_handler([](const char*, int, const char*, void*) {}, nullptr);
  }
}

namespace {

// ALSA's error handler, which takes printf's arguments; it says nothing.
void IgnoreAlsaError(const char*, int, const char*, int, const char*, ...) {}

}  // namespace

void FluidSynthLibrary::SilenceAlsa() {
  // Without a sound card, ALSA writes a dozen lines of its configuration's
  // failures to standard error before FluidSynth's audio driver fails; the
  // player's one message ("no sound device") says it better.
  using ErrorHandler = void (*)(const char*, int, const char*, int, const char*, ...);
  using SetErrorHandler = int (*)(ErrorHandler handler);
  const auto set_error_handler =
      reinterpret_cast<SetErrorHandler>(dlsym(handle_, "snd_lib_error_set_handler"));
  if (set_error_handler != nullptr) set_error_handler(IgnoreAlsaError);
}

}  // namespace previews
