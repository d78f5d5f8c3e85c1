# Shared build settings and the two helpers every folder uses:
#   qvl_add_library(<name> SOURCES ... [DEPS ...] [GUI])
#   qvl_add_test(<name> SOURCES ... [DEPS ...] [GUI])

find_program(QVL_CCACHE ccache)
if(QVL_CCACHE)
  set(CMAKE_CXX_COMPILER_LAUNCHER ${QVL_CCACHE})
endif()

if(NOT CMAKE_BUILD_TYPE AND NOT CMAKE_CONFIGURATION_TYPES)
  set(CMAKE_BUILD_TYPE RelWithDebInfo CACHE STRING "Build type" FORCE)
endif()

set(QVL_WARNINGS -Wall -Wextra)

# GCC collects its own garbage whenever its heap has grown by a third since
# the last collection; a large translation unit (a batch of test files under
# the sanitizers takes one and a half gigabytes) spends about 7 % of its
# compile time doing so. Collecting only after the heap has doubled, and not
# below half a gigabyte, leaves the output as it is and costs such a compile
# about 7 % more memory at its peak.
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  add_compile_options(--param=ggc-min-expand=100 --param=ggc-min-heapsize=524288)
endif()

include(${CMAKE_CURRENT_LIST_DIR}/QuorvelTestSuites.cmake)

# lld links the sanitizer builds' half-gigabyte test programs in a third of
# the time GNU ld takes, which is most of a cold build's links.
option(QVL_LLD "Link with lld when the compiler can use it" ON)
if(QVL_LLD)
  include(CheckLinkerFlag)
  check_linker_flag(CXX "-fuse-ld=lld" QVL_HAVE_LLD)
  if(QVL_HAVE_LLD)
    add_link_options(-fuse-ld=lld)
  endif()
endif()

# A test program's files are compiled in batches, each batch one translation
# unit: the Qt and GoogleTest headers are then read and their templates
# instantiated once per batch instead of once per file, which makes the test
# programs three to four times faster to build. Files of one program must not
# define the same name at file scope (anonymous namespaces included), and a
# file's `using namespace` must not reach the files after it.
#
# Each batch still pays for its share of the headers and, at -O0, for
# generating every inline function and template it uses once more: a sanitizer
# batch of eight files spends about five seconds on that before its own code.
# Batches of sixteen pay it half as often (two batches of eight compiled as
# one took a sixth less time) and take about twice the memory.
#
# The batches of the test programs are the build's heaviest jobs: the
# largest, of the sync tests, peaks at 2.6 GB resident under the sanitizers
# with line tables only (as scripts/test.sh builds). With Ninja they run in
# a pool of their own, as many at once as this machine's memory holds at
# 3 GB each, whatever the job count the build was given; scripts/env.sh
# bounds the whole build's jobs by the memory available when it starts.
option(QVL_UNITY_TESTS "Compile each test program's files in batches" ON)
cmake_host_system_information(RESULT _qvl_memory_mb QUERY TOTAL_PHYSICAL_MEMORY)
math(EXPR _qvl_test_batch_jobs "${_qvl_memory_mb} / 3000")
if(_qvl_test_batch_jobs LESS 1)
  set(_qvl_test_batch_jobs 1)
endif()
set(QVL_TEST_BATCH_JOBS ${_qvl_test_batch_jobs} CACHE STRING
  "Test batches compiled at once with Ninja (the machine's memory at 3 GB a batch unless given)")
set_property(GLOBAL APPEND PROPERTY JOB_POOLS qvl_test_batches=${QVL_TEST_BATCH_JOBS})
set(QVL_UNITY_TEST_BATCH 16 CACHE STRING "Files per batch of a test program")
# Test programs reuse precompiled GoogleTest, Qt and model headers
# (qvl_pch_test_core and qvl_pch_test_gui in tests/CMakeLists.txt).
option(QVL_PCH_TESTS "Compile the test programs on precompiled headers" ON)

# Libraries are batched the same way, on top of their precompiled Qt headers:
# the headers of our own model and the templates they instantiate are then
# also compiled once per batch. The same rule holds, and matters more here
# because a library's files are not written as one program: no two files of
# one library may define the same name at file scope, and a file's
# `using namespace` or macro must not reach the files after it. A library
# file therefore keeps its file-local helpers in an unnamed namespace inside
# a namespace named after the file (namespace zip_writer { namespace { ... } })
# and calls them as zip_writer::name from the code outside it; two different
# helpers of the same name would otherwise meet in one batch and either fail
# to compile or, worse, become overloads of each other.
option(QVL_UNITY_LIBS "Compile each library's files in batches" ON)
set(QVL_UNITY_LIB_BATCH 16 CACHE STRING "Files per batch of a library")
# Libraries whose files are compiled one by one: none. A library goes here
# only while its files still define the same file-local names.
set(QVL_UNITY_LIBS_EXCLUDED)

if(QVL_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
endif()

# Test programs link at a fixed address (see qvl_add_test).
include(CheckLinkerFlag)
check_linker_flag(CXX "-no-pie" QVL_TESTS_NO_PIE)

# Qt hygiene that costs nothing.
set(QVL_DEFINITIONS
  QT_NO_KEYWORDS
  QT_NO_FOREACH
  QT_DISABLE_DEPRECATED_BEFORE=0x060400
  QT_NO_NARROWING_CONVERSIONS_IN_CONNECT)

function(_qvl_common target)
  target_compile_options(${target} PRIVATE ${QVL_WARNINGS})
  target_compile_definitions(${target} PRIVATE ${QVL_DEFINITIONS})
endfunction()

function(qvl_add_library name)
  cmake_parse_arguments(ARG "GUI" "" "SOURCES;DEPS" ${ARGN})
  add_library(${name} STATIC ${ARG_SOURCES})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
  _qvl_common(${name})
  if(QVL_UNITY_LIBS AND NOT name IN_LIST QVL_UNITY_LIBS_EXCLUDED)
    set_target_properties(${name} PROPERTIES
      UNITY_BUILD ON
      UNITY_BUILD_BATCH_SIZE ${QVL_UNITY_LIB_BATCH})
  endif()
  if(ARG_GUI)
    target_link_libraries(${name} PUBLIC Qt6::Widgets ${ARG_DEPS})
    target_precompile_headers(${name} REUSE_FROM qvl_pch_gui)
  else()
    target_link_libraries(${name} PUBLIC Qt6::Core Qt6::Gui Qt6::Network ${ARG_DEPS})
    target_precompile_headers(${name} REUSE_FROM qvl_pch_core)
  endif()
endfunction()

function(qvl_add_test name)
  cmake_parse_arguments(ARG "GUI" "" "SOURCES;DEPS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  _qvl_common(${name})
  set_property(TARGET ${name} PROPERTY JOB_POOL_COMPILE qvl_test_batches)
  if(QVL_UNITY_TESTS)
    set_target_properties(${name} PROPERTIES
      UNITY_BUILD ON
      UNITY_BUILD_BATCH_SIZE ${QVL_UNITY_TEST_BATCH})
  endif()
  target_link_libraries(${name} PRIVATE qvl_test_support ${ARG_DEPS} GTest::gtest GTest::gmock)
  target_compile_definitions(${name} PRIVATE QVL_FIXTURES_DIR="${PROJECT_SOURCE_DIR}/tests/fixtures")
  if(ARG_GUI)
    target_link_libraries(${name} PRIVATE Qt6::Widgets qvl_test_store)
    target_compile_definitions(${name} PRIVATE QVL_GUI_TEST=1)
  endif()
  if(QVL_PCH_TESTS)
    if(ARG_GUI)
      target_precompile_headers(${name} REUSE_FROM qvl_pch_test_gui)
    else()
      target_precompile_headers(${name} REUSE_FROM qvl_pch_test_core)
    endif()
  endif()
  # A sanitizer build of a test program holds about two million addresses
  # (mostly the sanitizers' records of every global) that the loader must
  # relocate at each start when the program is position-independent. Linked
  # at a fixed address it starts in 90 ms of CPU instead of 160, and the test
  # run starts test programs hundreds of times.
  if(QVL_TESTS_NO_PIE)
    target_link_options(${name} PRIVATE -no-pie)
  endif()
  qvl_register_test_suites(${name})
endfunction()
