# Links programs fully static and not position-independent, so that a start
# runs no loader and relocates nothing (it dominates the run time of small
# conversions). Sound needs the shared FluidSynth and libsndfile, which a
# static C library cannot load safely: it lives in the dynamically linked
# mus-sound, which the programs start only for a sound. Sanitizer and fuzz
# builds stay dynamic, as their runtimes expect.

# Applies static, non-PIE linking to each named program, when the build allows it.
function(mus_link_runtime_statically)
  if(MUS_SANITIZE OR MUS_FUZZ OR CMAKE_CXX_FLAGS MATCHES "-fsanitize")
    return()
  endif()
  foreach(program IN LISTS ARGN)
    set_target_properties(${program} PROPERTIES POSITION_INDEPENDENT_CODE OFF)
    target_compile_options(${program} PRIVATE -fno-pie)
    target_link_options(${program} PRIVATE -static -no-pie)
  endforeach()
endfunction()
