# Links programs fully static and not position-independent, so that a start
# runs no loader and relocates nothing (it dominates the run time of small
# conversions). Sound needs the shared FluidSynth and libsndfile, which a
# static C library cannot load safely: it lives in the dynamically linked
# mus-sound, which the programs start only for a sound. Sanitizer and fuzz
# builds stay dynamic, as their runtimes expect.
#
# Where lld is there, the functions that a start and a small conversion run
# are placed side by side (hot_functions.txt, made by hot_functions.sh), so
# that such a run maps a few pages of code instead of pages all over the
# program. Every function has a section of its own for that; the code in it
# is the same.

include(CheckLinkerFlag)

if(NOT (MUS_SANITIZE OR MUS_FUZZ OR CMAKE_CXX_FLAGS MATCHES "-fsanitize"))
  set(MUS_STATIC_RUNTIME ON)
  add_compile_options(-ffunction-sections)
  check_linker_flag(CXX "-fuse-ld=lld" MUS_HAVE_LLD)
endif()

# Applies static, non-PIE linking to each named program, when the build allows it.
function(mus_link_runtime_statically)
  if(NOT MUS_STATIC_RUNTIME)
    return()
  endif()
  foreach(program IN LISTS ARGN)
    set_target_properties(${program} PROPERTIES POSITION_INDEPENDENT_CODE OFF)
    target_compile_options(${program} PRIVATE -fno-pie)
    target_link_options(${program} PRIVATE -static -no-pie)
    if(MUS_HAVE_LLD)
      target_link_options(${program} PRIVATE -fuse-ld=lld
        -Wl,--symbol-ordering-file=${CMAKE_CURRENT_FUNCTION_LIST_DIR}/hot_functions.txt
        -Wl,--no-warn-symbol-ordering)
      set_property(TARGET ${program} APPEND PROPERTY LINK_DEPENDS
        ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/hot_functions.txt)
    endif()
  endforeach()
endfunction()
