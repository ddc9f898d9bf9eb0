# orvik_add_texts(TARGET t NAME n DIR folder)
# Turns folder/*.tsv (section<TAB>form<TAB>item<TAB>text, windows-1252) into a
# C++ table that registers itself as the binary's built-in texts. A static
# library gets the table as a whole archive, so every program linking it
# carries the table; a shared library or program compiles it directly.
# The system's interpreter when there is one (wrappers in PATH start slowly).
find_program(ORVIK_SYSTEM_PYTHON NAMES python3 PATHS /usr/bin NO_DEFAULT_PATH)
if(ORVIK_SYSTEM_PYTHON)
  set(Python3_EXECUTABLE ${ORVIK_SYSTEM_PYTHON})
endif()
find_package(Python3 REQUIRED COMPONENTS Interpreter)
# Cache entries, so that the function sees them from every folder.
set(ORVIK_TEXTS_GENERATOR ${CMAKE_CURRENT_LIST_DIR}/gen_texttable.py CACHE INTERNAL "")
set(ORVIK_TEXTS_PYTHON ${Python3_EXECUTABLE} CACHE INTERNAL "")

function(orvik_add_texts)
  cmake_parse_arguments(A "" "TARGET;NAME;DIR" "" ${ARGN})
  file(GLOB tsv CONFIGURE_DEPENDS ${A_DIR}/*.tsv)
  list(SORT tsv)
  set(out ${CMAKE_BINARY_DIR}/generated/texts/${A_NAME}_texts.cpp)
  add_custom_command(OUTPUT ${out}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/generated/texts
    COMMAND ${ORVIK_TEXTS_PYTHON} ${ORVIK_TEXTS_GENERATOR} --output ${out} ${tsv}
    DEPENDS ${ORVIK_TEXTS_GENERATOR} ${tsv}
    COMMENT "Generating the built-in texts of ${A_NAME}"
    VERBATIM)
  get_target_property(type ${A_TARGET} TYPE)
  if(type STREQUAL "STATIC_LIBRARY")
    add_library(${A_NAME}_texts STATIC ${out})
    target_link_libraries(${A_NAME}_texts PRIVATE common)
    target_link_libraries(${A_TARGET} PUBLIC "$<LINK_LIBRARY:WHOLE_ARCHIVE,${A_NAME}_texts>")
  else()
    target_sources(${A_TARGET} PRIVATE ${out})
    set_source_files_properties(${out} TARGET_DIRECTORY ${A_TARGET} PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
  endif()
endfunction()
