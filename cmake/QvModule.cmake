# qv_module(<name> [DEPS targets...]): one static library per source folder src/<name>/ (its files
# and those of its subfolders, where a large module groups them by topic), and one GoogleTest
# executable per test folder tests/<name>/ (see qv_test_executable), both found by globbing so that
# a new file needs no edit here. A folder with no sources yet becomes an interface library.
# The libraries' sources compile QV_UNITY_BATCH_SIZE at a time as one translation unit, as the
# tests' do (see qv_test_executable): most of a library source's compile time goes to parsing the
# runtime's and the standard library's headers, which a batch parses once. A source whose names
# clash with another's (a helper or a constant of the same name in an unnamed namespace) compiles
# alone, named in qv_unity_alone in its folder's CMakeLists.txt.
set(QV_UNITY_BATCH_SIZE 8 CACHE STRING "Library sources compiled together as one translation unit (1: each alone)")
# qv_unity_alone(<sources>...): sources of this folder compiled each alone, outside the batches.
function(qv_unity_alone)
  set_source_files_properties(${ARGN} PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
endfunction()

function(qv_module name)
  cmake_parse_arguments(M "" "" "DEPS" ${ARGN})
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/src/${name}/*.cpp)
  if(srcs)
    add_library(qv_${name} STATIC ${srcs})
    if(QV_UNITY_BATCH_SIZE GREATER 1)
      set_target_properties(qv_${name} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE ${QV_UNITY_BATCH_SIZE})
    endif()
    target_include_directories(qv_${name} PUBLIC ${CMAKE_CURRENT_SOURCE_DIR}/src)
    target_link_libraries(qv_${name} PUBLIC ${M_DEPS})
  else()
    add_library(qv_${name} INTERFACE)
    target_include_directories(qv_${name} INTERFACE ${CMAKE_CURRENT_SOURCE_DIR}/src)
    target_link_libraries(qv_${name} INTERFACE ${M_DEPS})
  endif()
  file(GLOB tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/tests/${name}/*.cpp)
  if(tests)
    qv_test_executable(qv_${name}_tests ${tests})
    target_link_libraries(qv_${name}_tests PRIVATE qv_${name})
    target_compile_definitions(qv_${name}_tests PRIVATE
      QV_TESTDATA_DIR="${QV_TESTDATA_DIR}" QV_TEST_FIXTURES="${CMAKE_CURRENT_SOURCE_DIR}/tests/${name}")
  endif()
endfunction()

# qv_string_false_alarms_as_warnings(<target>): GCC before 13 raises two false alarms in the tests
# and in the benchmarks over their precompiled header, which stay warnings there. Over a
# precompiled header and in batches it inlines the string concatenations further and reports the
# false alarm of `"literal" + std::string` (see -Wrestrict in the top CMakeLists.txt) also as a
# write or read past the buffer (-Wstringop-overflow, -Warray-bounds), which neither is. And at
# -O3 it inlines the destructor of an Int temporary handed to a std::function (the value tests'
# table of mutations) and, unable to rule out that the callee changed the Value's kind, follows
# the reference-count release of a shared kind with the Int's payload taken as a record pointer
# (-Warray-bounds "outside array bounds of RecordHeader[0]"): a path no Int takes.
function(qv_string_false_alarms_as_warnings target)
  if(QV_WERROR AND CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
    target_compile_options(${target} PRIVATE -Wno-error=stringop-overflow -Wno-error=array-bounds)
  endif()
endfunction()

# qv_link_position_dependent(<target>): links an executable at a fixed address (-no-pie) where the
# linker takes it; its objects may stay position-independent. ctest starts a test executable once
# for each of its tests, and a position-independent one has the dynamic loader relocate every
# pointer in its tables and vtables at each start: a third to a half of a sanitizer test process's
# start-up, which its tests' run time does not dwarf. Only test executables are linked so; the
# programs keep address randomisation.
include(CheckLinkerFlag)
check_linker_flag(CXX -no-pie QV_LINKER_NO_PIE)
function(qv_link_position_dependent target)
  if(QV_LINKER_NO_PIE)
    target_link_options(${target} PRIVATE -no-pie)
  endif()
endfunction()

# qv_test_executable(<target> <sources>...): a GoogleTest executable, its tests registered with ctest.
# Most of a test file's compile time goes to parsing headers (the test framework's above all) and to
# writing debug information, so: the sources are compiled QV_TEST_BATCH_SIZE at a time as one
# translation unit (in the order of their names), which parses the shared headers once per batch;
# a target of several batches precompiles the test framework's header; and the tests carry line
# tables only (-g1: a failure's stack trace still names each file and line), where the libraries
# they test keep full debug information. Files of one batch share their enclosing namespaces, so
# each test file keeps its helpers in a namespace named after the file, around its unnamed
# namespace.
set(QV_TEST_BATCH_SIZE 8 CACHE STRING "Test sources compiled together as one translation unit (1: each alone)")
function(qv_test_executable target)
  add_executable(${target} ${ARGN})
  set_target_properties(${target} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${QV_TEST_OUTPUT_DIRECTORY})
  qv_link_position_dependent(${target})
  target_link_libraries(${target} PRIVATE GTest::gtest_main GTest::gmock)
  target_compile_options(${target} PRIVATE $<$<CONFIG:Debug,RelWithDebInfo>:-g1>)
  # In the release tree the tests' own code compiles without optimisation: the code under test is
  # the libraries', built at the tree's level, while most of a test batch's compile time went to
  # optimising the expanded test bodies and their tables (two thirds of a heavy batch's time at
  # -O2, about half of it saved at -O0), and the tests spend their run time in the libraries.
  target_compile_options(${target} PRIVATE $<$<CONFIG:RelWithDebInfo>:-O0>)
  # A precompiled header costs about one parse of its own, so it pays from three batches on.
  list(LENGTH ARGN sources)
  math(EXPR batches "(${sources} + ${QV_TEST_BATCH_SIZE} - 1) / ${QV_TEST_BATCH_SIZE}")
  if(batches GREATER 2)
    target_precompile_headers(${target} PRIVATE <gtest/gtest.h>)
  endif()
  qv_string_false_alarms_as_warnings(${target})
  if(QV_TEST_BATCH_SIZE GREATER 1)
    set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE ${QV_TEST_BATCH_SIZE})
  endif()
  gtest_discover_tests(${target} DISCOVERY_TIMEOUT 120)
endfunction()

# qv_host_tool(<target> SOURCES <files>... [LIBRARIES <targets>...] [INCLUDES <dirs>...]): a program
# the build runs to generate a source or a record, kept out of bin/. With QV_HOST_TOOLS_DIR set to
# another build tree of the same sources that built it (scripts/test.sh's sanitizer tree names the
# first build's), it is taken from there instead of being compiled and linked again: its output
# is the same, and a generator compiled under the sanitizers would only run slower. A custom
# command names it in COMMAND and depends on ${<target>_FILE}.
set(QV_HOST_TOOLS_DIR "" CACHE PATH "A build tree of the same sources whose build-time generators to run (empty: build them here)")
function(qv_host_tool target)
  cmake_parse_arguments(T "" "" "SOURCES;LIBRARIES;INCLUDES" ${ARGN})
  if(QV_HOST_TOOLS_DIR)
    set(location ${QV_HOST_TOOLS_DIR}/host-tools/${target})
    if(NOT EXISTS ${location})
      message(FATAL_ERROR "QV_HOST_TOOLS_DIR: ${location} is not built (build that tree first)")
    endif()
    add_executable(${target} IMPORTED GLOBAL)
    set_target_properties(${target} PROPERTIES IMPORTED_LOCATION ${location})
    set(${target}_FILE ${location} PARENT_SCOPE)
  else()
    add_executable(${target} ${T_SOURCES})
    target_include_directories(${target} PRIVATE ${T_INCLUDES})
    target_link_libraries(${target} PRIVATE ${T_LIBRARIES})
    set_target_properties(${target} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/host-tools)
    set(${target}_FILE ${target} PARENT_SCOPE)
  endif()
endfunction()
