# Links programs with their own copy of the C++ runtime and libgcc, so that a
# start needs no search for and relocation of libstdc++ (it dominates the run
# time of small conversions). The C library stays shared: FluidSynth is
# loaded with dlopen, which a static C library cannot do safely. Sanitizer
# and fuzz builds stay dynamic, as their runtimes expect.

# Applies the static C++ runtime to each named program, when the build allows it.
function(mus_link_runtime_statically)
  if(MUS_SANITIZE OR MUS_FUZZ OR CMAKE_CXX_FLAGS MATCHES "-fsanitize")
    return()
  endif()
  foreach(program IN LISTS ARGN)
    target_link_options(${program} PRIVATE -static-libstdc++ -static-libgcc)
  endforeach()
endfunction()
