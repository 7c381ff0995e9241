# Helpers shared by every folder's CMakeLists.txt.
#
#   wkav_library(<target> [SHARED] [SOURCES ...] [DEPS ...] [PUBLIC_DEPS ...])
#       Globs the folder's *.cpp unless SOURCES are given. Includes are written
#       from the repository root: #include "platform/Profile.h".
#   wkav_test(<target> [LABELS ...] [DEPS ...] [SOURCES ...])
#       One GoogleTest executable per test folder; each test case becomes a CTest
#       test named Suite.Case and carries the LABELS.
#   wkav_bench(<target> SOURCES ... DEPS ...)      Google Benchmark executable.
#   wkav_fuzz(<target> SOURCES ... DEPS ...)       libFuzzer target (WKAV_FUZZ=ON).

function(wkav_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra)
endfunction()

# Unity builds: a folder's sources compiled in batches, so the heavy headers (the standard library, Qt,
# GoogleTest) are read once per batch instead of once per file. File-local names must then be unique within a
# folder: two files that each define the same helper in an anonymous namespace no longer compile together.
function(wkav_unity target)
  if(WKAV_UNITY)
    set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE 16)
    if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
      # A source included into a batch counts as a header to GCC, which then warns about every test fixture kept
      # in its file's anonymous namespace.
      target_compile_options(${target} PRIVATE -Wno-subobject-linkage)
    endif()
  endif()
endfunction()

# For the thread-sanitizer build: of a test folder's sources, the ones with a test suite whose name ends in
# "Threads" and the support files (everything not named *Test.cpp). Empty when the folder has no such suite.
function(wkav_threaded_sources out)
  set(threaded "")
  set(support "")
  foreach(source ${ARGN})
    get_filename_component(name ${source} NAME)
    if(name MATCHES "Test\\.cpp$")
      file(READ ${source} text)
      if(text MATCHES "TEST(_F|_P)?\\([A-Za-z0-9_]*Threads,")
        list(APPEND threaded ${source})
      endif()
    else()
      list(APPEND support ${source})
    endif()
  endforeach()
  if(threaded)
    set(${out} ${threaded} ${support} PARENT_SCOPE)
  else()
    set(${out} "" PARENT_SCOPE)
  endif()
endfunction()

function(wkav_library target)
  cmake_parse_arguments(A "SHARED" "" "SOURCES;DEPS;PUBLIC_DEPS" ${ARGN})
  if(NOT A_SOURCES)
    file(GLOB A_SOURCES CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  endif()
  if(NOT A_SOURCES)
    # A folder whose first sources have not landed yet: an empty interface target.
    add_library(${target} INTERFACE)
    target_include_directories(${target} INTERFACE ${PROJECT_SOURCE_DIR})
    target_link_libraries(${target} INTERFACE ${A_PUBLIC_DEPS} ${A_DEPS})
    return()
  endif()
  if(A_SHARED)
    add_library(${target} SHARED ${A_SOURCES})
  else()
    add_library(${target} STATIC ${A_SOURCES})
  endif()
  target_include_directories(${target} PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(${target} PUBLIC ${A_PUBLIC_DEPS} PRIVATE ${A_DEPS})
  set_target_properties(${target} PROPERTIES POSITION_INDEPENDENT_CODE ON)
  wkav_unity(${target})
  wkav_warnings(${target})
endfunction()

# A test program whose cases are found at run time. Cases matching OWN_DISPLAY (a gtest filter) are left out: they take
# the keyboard, which on the display the other tests share is anyone's, and are added on an X server of their own.
function(wkav_test target)
  cmake_parse_arguments(A "" "OWN_DISPLAY" "SOURCES;DEPS;LABELS" ${ARGN})
  if(NOT A_SOURCES)
    file(GLOB A_SOURCES CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  endif()
  if(NOT A_SOURCES)
    return()
  endif()
  if(WKAV_THREADS_ONLY)
    wkav_threaded_sources(A_SOURCES ${A_SOURCES})
    if(NOT A_SOURCES)
      return()
    endif()
  endif()
  add_executable(${target} ${A_SOURCES})
  wkav_unity(${target})
  set_property(GLOBAL APPEND PROPERTY WKAV_TEST_TARGETS ${target})
  target_include_directories(${target} PRIVATE ${PROJECT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR})
  target_link_libraries(${target} PRIVATE ${A_DEPS} GTest::gtest GTest::gmock GTest::gtest_main Threads::Threads)
  target_compile_definitions(${target} PRIVATE
    WKAV_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
    WKAV_BINARY_DIR="${PROJECT_BINARY_DIR}")
  wkav_warnings(${target})
  set(filter "")
  if(A_OWN_DISPLAY)
    set(filter TEST_FILTER "-${A_OWN_DISPLAY}")
  endif()
  gtest_discover_tests(${target}
    ${filter}
    DISCOVERY_MODE PRE_TEST
    PROPERTIES LABELS "${A_LABELS}"
    WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
endfunction()

function(wkav_bench target)
  cmake_parse_arguments(A "" "" "SOURCES;DEPS" ${ARGN})
  if(NOT WKAV_BENCH)
    return()
  endif()
  add_executable(${target} ${A_SOURCES})
  target_include_directories(${target} PRIVATE ${PROJECT_SOURCE_DIR})
  target_link_libraries(${target} PRIVATE ${A_DEPS} benchmark::benchmark benchmark::benchmark_main Threads::Threads)
  target_compile_definitions(${target} PRIVATE WKAV_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
  wkav_warnings(${target})
endfunction()

function(wkav_fuzz target)
  cmake_parse_arguments(A "" "" "SOURCES;DEPS" ${ARGN})
  if(NOT WKAV_FUZZ)
    return()
  endif()
  add_executable(${target} ${A_SOURCES})
  target_include_directories(${target} PRIVATE ${PROJECT_SOURCE_DIR})
  target_compile_options(${target} PRIVATE -fsanitize=fuzzer)
  target_link_options(${target} PRIVATE -fsanitize=fuzzer)
  target_link_libraries(${target} PRIVATE ${A_DEPS})
  target_compile_definitions(${target} PRIVATE WKAV_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
  set_property(GLOBAL APPEND PROPERTY WKAV_FUZZ_TARGETS ${target})
  wkav_warnings(${target})
endfunction()

# Adds every immediate subfolder of DIR that has a CMakeLists.txt, so a new
# subsystem folder needs no edit here.
function(wkav_add_subfolders dir)
  file(GLOB children RELATIVE ${dir} ${dir}/*)
  list(SORT children)
  foreach(child ${children})
    if(IS_DIRECTORY ${dir}/${child} AND EXISTS ${dir}/${child}/CMakeLists.txt)
      add_subdirectory(${dir}/${child})
    endif()
  endforeach()
endfunction()

# Links the exported functions of core/exports into an executable and exports the executable's symbols
# (-rdynamic), so that extension modules loaded at run time bind to this program's functions.
function(wkav_link_exports target)
  target_link_libraries(${target} PRIVATE wkav_exports)
  set_target_properties(${target} PROPERTIES ENABLE_EXPORTS ON)
endfunction()
