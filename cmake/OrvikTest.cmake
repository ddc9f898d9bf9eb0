include(GoogleTest)

# orvik_add_test(NAME name SOURCES a.cpp b.cpp LIBS lib1 lib2 [FIXTURES dir] [LABELS l] [RESOURCE_LOCK r])
# One GoogleTest executable; its cases are discovered when CTest runs, under the
# offscreen platform, with the fixture folder passed as ORVIK_TEST_DATA.
function(orvik_add_test)
  cmake_parse_arguments(T "" "NAME;FIXTURES;TIMEOUT;RESOURCE_LOCK" "SOURCES;LIBS;LABELS" ${ARGN})
  add_executable(${T_NAME} ${T_SOURCES})
  set_target_properties(${T_NAME} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  target_link_libraries(${T_NAME} PRIVATE ${T_LIBS} GTest::gtest GTest::gtest_main GTest::gmock Qt6::Core)
  if(T_FIXTURES)
    target_compile_definitions(${T_NAME} PRIVATE ORVIK_TEST_DATA="${T_FIXTURES}")
  else()
    target_compile_definitions(${T_NAME} PRIVATE ORVIK_TEST_DATA="${CMAKE_CURRENT_SOURCE_DIR}/data")
  endif()
  target_compile_definitions(${T_NAME} PRIVATE ORVIK_BIN_DIR="${ORVIK_BIN_DIR}" ORVIK_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
  if(NOT T_TIMEOUT)
    set(T_TIMEOUT 300)
  endif()
  add_dependencies(${T_NAME} programfolder)
  set(T_PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen" TIMEOUT ${T_TIMEOUT} LABELS "${T_LABELS}")
  if(T_RESOURCE_LOCK)
    set(T_PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen" TIMEOUT ${T_TIMEOUT} RESOURCE_LOCK ${T_RESOURCE_LOCK})
  endif()
  gtest_discover_tests(${T_NAME}
    DISCOVERY_MODE PRE_TEST
    DISCOVERY_TIMEOUT 60
    PROPERTIES ${T_PROPERTIES})
endfunction()

# orvik_add_bench(NAME name SOURCES ... LIBS ...): a Google Benchmark program, built, never run by the tests.
function(orvik_add_bench)
  cmake_parse_arguments(B "" "NAME" "SOURCES;LIBS" ${ARGN})
  add_executable(${B_NAME} ${B_SOURCES})
  set_target_properties(${B_NAME} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench)
  target_link_libraries(${B_NAME} PRIVATE ${B_LIBS} benchmark::benchmark Qt6::Core)
  target_compile_definitions(${B_NAME} PRIVATE ORVIK_BIN_DIR="${ORVIK_BIN_DIR}" ORVIK_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
endfunction()
