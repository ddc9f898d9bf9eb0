include(GoogleTest)

# What a case takes of the machine, for `ctest --resource-spec-file` (test.sh
# writes the file): most cases keep a core busy ("cores", half as many slots
# again as the machine has cores, for the moments a busy case waits);
# the cases of a WAITING program spend their time waiting on a register link,
# a time-out or a server, and take a slot of "waits" instead, so that a few of
# them wait beside the busy ones. Without the file ctest ignores both.
set(ORVIK_TEST_USES_A_CORE RESOURCE_GROUPS cores:1)
set(ORVIK_TEST_WAITS RESOURCE_GROUPS waits:1)

# orvik_add_test(NAME name SOURCES a.cpp b.cpp LIBS lib1 lib2 [FIXTURES dir] [LABELS l] [RESOURCE_LOCK r] [WAITING]
#                [WAITING_CASES filter])
# One GoogleTest executable; its cases are discovered when CTest runs, under the
# offscreen platform, with the fixture folder passed as ORVIK_TEST_DATA. WAITING:
# every case waits; WAITING_CASES: the cases the GoogleTest filter names wait, the
# others keep a core busy.
function(orvik_add_test)
  cmake_parse_arguments(T "WAITING" "NAME;FIXTURES;TIMEOUT;RESOURCE_LOCK;WAITING_CASES" "SOURCES;LIBS;LABELS" ${ARGN})
  add_executable(${T_NAME} ${T_SOURCES} $<TARGET_OBJECTS:orvik_private_tmp>)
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
  # The tests' own code is compiled for a quick build (about a quarter less time),
  # without line tables (a fifth less again: a failure names its file and line
  # all the same); the libraries they test keep the release flags.
  target_compile_options(${T_NAME} PRIVATE $<$<CONFIG:RelWithDebInfo>:-Og> $<$<CONFIG:RelWithDebInfo>:-g0>)
  # Test sources share the same heavy headers: compiled a few at a time in one
  # unit, they are parsed once per batch.
  set_target_properties(${T_NAME} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE 8)
  # Sources of the program a test builds in keep their own units.
  foreach(src ${T_SOURCES})
    get_filename_component(abs ${src} ABSOLUTE)
    if(NOT abs MATCHES "^${CMAKE_SOURCE_DIR}/tests/")
      set_source_files_properties(${src} TARGET_DIRECTORY ${T_NAME} PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
    endif()
  endforeach()
  # Window tests get the widget headers precompiled; the rest the core ones.
  set(T_KIND CORE)
  set(T_QTEST "")
  foreach(lib ${T_LIBS})
    if(lib MATCHES "^(Qt6::Widgets|Qt6::Test|orvikui|editors|controls|commonui|varrow_objects|sizmetui)$")
      set(T_KIND WIDGETS)
    endif()
    if(lib STREQUAL "Qt6::Test")
      set(T_QTEST QTEST)
    endif()
  endforeach()
  orvik_pch(${T_NAME} ${T_KIND} TEST ${T_QTEST})
  set(T_COMMON ENVIRONMENT "QT_QPA_PLATFORM=offscreen" TIMEOUT ${T_TIMEOUT})
  if(T_RESOURCE_LOCK)
    list(APPEND T_COMMON RESOURCE_LOCK ${T_RESOURCE_LOCK})
  elseif(T_LABELS)
    list(APPEND T_COMMON LABELS "${T_LABELS}")
  endif()
  if(T_WAITING)
    set(T_BUSY ${ORVIK_TEST_WAITS})
  else()
    set(T_BUSY ${ORVIK_TEST_USES_A_CORE})
  endif()
  if(T_WAITING_CASES)
    gtest_discover_tests(${T_NAME}
      DISCOVERY_MODE PRE_TEST
      NO_PRETTY_VALUES
      DISCOVERY_TIMEOUT 60
      TEST_FILTER "-${T_WAITING_CASES}"
      PROPERTIES ${T_BUSY} ${T_COMMON})
    gtest_discover_tests(${T_NAME}
      DISCOVERY_MODE PRE_TEST
      NO_PRETTY_VALUES
      DISCOVERY_TIMEOUT 60
      TEST_FILTER "${T_WAITING_CASES}"
      PROPERTIES ${ORVIK_TEST_WAITS} ${T_COMMON})
  else()
    gtest_discover_tests(${T_NAME}
      DISCOVERY_MODE PRE_TEST
      NO_PRETTY_VALUES
      DISCOVERY_TIMEOUT 60
      PROPERTIES ${T_BUSY} ${T_COMMON})
  endif()
endfunction()

# orvik_add_bench(NAME name SOURCES ... LIBS ...): a Google Benchmark program, never
# run by the tests, so left out of the default build (and of ./test.sh's):
# `cmake --build build --target benchmarks` builds them all.
function(orvik_add_bench)
  cmake_parse_arguments(B "" "NAME" "SOURCES;LIBS" ${ARGN})
  add_executable(${B_NAME} EXCLUDE_FROM_ALL ${B_SOURCES})
  add_dependencies(benchmarks ${B_NAME})
  set_target_properties(${B_NAME} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench)
  target_link_libraries(${B_NAME} PRIVATE ${B_LIBS} benchmark::benchmark Qt6::Core)
  target_compile_definitions(${B_NAME} PRIVATE ORVIK_BIN_DIR="${ORVIK_BIN_DIR}" ORVIK_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
endfunction()
