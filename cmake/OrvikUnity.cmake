# Unity builds of the product's libraries: their sources compiled a few to a
# unit, so that the Qt and standard headers nearly every source takes are
# parsed once per unit instead of once per source. -DORVIK_UNITY=OFF compiles
# each source on its own (what a developer may want while editing one file).
option(ORVIK_UNITY "Build the product's libraries in unity batches" ON)
set(ORVIK_UNITY_BATCH 8 CACHE STRING "Sources per unit of a unity build")

# orvik_unity(target [SKIP source...]): the target's sources in batches; the
# SKIP ones (names that clash with another source's file-local ones) on their own.
function(orvik_unity target)
  if(NOT ORVIK_UNITY OR NOT TARGET ${target})
    return()
  endif()
  cmake_parse_arguments(U "" "" "SKIP" ${ARGN})
  set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE ${ORVIK_UNITY_BATCH})
  foreach(src ${U_SKIP})
    set_source_files_properties(${CMAKE_SOURCE_DIR}/${src} TARGET_DIRECTORY ${target}
                                PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
  endforeach()
endfunction()
