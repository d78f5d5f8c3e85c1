# Registers a GoogleTest program with CTest as one test per few test suites.
#
# Starting a sanitizer build of a test program (loading half a gigabyte of
# code, Qt's start-up, the leak check at exit) costs a tenth of a second of
# CPU, a widget program's a quarter. With one process per test case that
# start-up was most of what the whole test run cost; with one per suite it
# was still a tenth of it (the engine's model tests took 16.5 s one suite at
# a time, 6.8 s in one process). So up to QVL_SUITES_PER_TEST suites of a
# program that follow each other share a process. Such a test is named after
# its suites ("TeamDatabase+JsonCoding+..."), so `ctest -R <Suite>` still
# runs the suite (with the few beside it), a failing case is named in the
# output, and `--gtest_filter` picks one case. A long suite and a suite of
# disabled helpers keep a test of their own.
#
# Included twice: by the build (qvl_register_test_suites, which writes the
# file CTest includes) and by CTest itself (_qvl_write_suite_tests, which
# lists the program's suites whenever the program is newer than the list).

# Set on a test whose every case skipped itself (tests/common/test_main.cpp
# exits with it), so CTest reports it as not run instead of passed.
# Output-based skipping cannot be used: CTest marks a test whose output
# matches a skip pattern as skipped even when it failed, and a suite where one
# case skips and another fails must fail.
set(QVL_TEST_SKIP_CODE 77)

# Suites that share a process (see the top of this file).
set(QVL_SUITES_PER_TEST 8)

# Suites that take from a quarter of a minute to over a minute under the
# sanitizers on a two-core machine. CTest starts tests in order of their
# cost, and without the timings of an earlier run (a fresh clone, as CI has)
# every test costs the same: a long suite registered last then runs alone at
# the end while the other cores have nothing left to do. These keep a test
# of their own and start first, whatever their number of cases.
set(QVL_LONG_TEST_SUITES
  PageSizesTest CascadeDeleteReference RandomEditsTest FieldTable ImportPageModelTest
  TwoComputersTest TwoComputersLargePayloadsTest WebArrivalsMemoryTest HostilePeerTest FolderPickupTest FolderServiceTest LenexMeetEventsFile SyntheticDatabase
  RealFiles/ResultsFileLoopback ReportOutputSessionTest)

function(qvl_register_test_suites target)
  set(script "${PROJECT_SOURCE_DIR}/cmake/QuorvelTestSuites.cmake")
  set(base "${CMAKE_CURRENT_BINARY_DIR}/${target}")
  set(tests_file "${base}_suites.cmake")
  string(CONCAT content
    "if(EXISTS \"$<TARGET_FILE:${target}>\")\n"
    "  if(NOT EXISTS \"${tests_file}\" OR\n"
    "     NOT \"${tests_file}\" IS_NEWER_THAN \"$<TARGET_FILE:${target}>\" OR\n"
    "     NOT \"${tests_file}\" IS_NEWER_THAN \"${script}\" OR\n"
    "     NOT \"${tests_file}\" IS_NEWER_THAN \"\${CMAKE_CURRENT_LIST_FILE}\")\n"
    "    include(\"${script}\")\n"
    "    _qvl_write_suite_tests(\"$<TARGET_FILE:${target}>\" \"${CMAKE_CURRENT_BINARY_DIR}\" \"${tests_file}\")\n"
    "  endif()\n"
    "  include(\"${tests_file}\")\n"
    "else()\n"
    "  add_test(${target}_NOT_BUILT ${target}_NOT_BUILT)\n"
    "endif()\n")
  file(GENERATE OUTPUT "${base}_include.cmake" CONTENT "${content}")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES "${base}_include.cmake")
endfunction()

# Quotes a CMake argument so that any test name survives being read back.
function(_qvl_bracket out text)
  set(eq "=")
  while(text MATCHES "]${eq}]")
    string(APPEND eq "=")
  endwhile()
  set(${out} "[${eq}[${text}]${eq}]" PARENT_SCOPE)
endfunction()

# Appends to the variable `out` a test running `suites` (a list) of the
# program in one process, of CTest's `cost`.
function(_qvl_add_suites_test out executable workdir suites cost)
  string(REPLACE ";" "+" name "${suites}")
  string(REPLACE ";" ".*:" filter "${suites}")
  _qvl_bracket(quoted "${name}")
  set(script "${${out}}")
  string(APPEND script
    "add_test(${quoted} \"${executable}\" \"--gtest_filter=${filter}.*\")\n"
    "set_tests_properties(${quoted} PROPERTIES WORKING_DIRECTORY \"${workdir}\"\n"
    "  SKIP_RETURN_CODE ${QVL_TEST_SKIP_CODE} COST ${cost}\n"
    "  ENVIRONMENT \"QT_QPA_PLATFORM=offscreen;TZ=America/New_York;LC_ALL=C.UTF-8\")\n")
  set(${out} "${script}" PARENT_SCOPE)
endfunction()

function(_qvl_write_suite_tests executable workdir tests_file)
  # Listing a sanitizer build can take longer than a few seconds on a busy
  # two-core machine.
  execute_process(
    COMMAND "${executable}" --gtest_list_tests
    WORKING_DIRECTORY "${workdir}"
    TIMEOUT 120
    OUTPUT_VARIABLE output
    ERROR_VARIABLE errors
    RESULT_VARIABLE result)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "Listing the tests of ${executable} failed (${result}):\n${output}\n${errors}")
  endif()

  # Suite lines start in the first column and end in "."; case lines are
  # indented. A comment (" # TypeParam = ..." or " # GetParam() = ...") may
  # follow either. Brackets and semicolons in parameter comments are removed
  # before the text is split into a list.
  string(REGEX REPLACE "[][;]" "" output "${output}")
  string(REPLACE "\n" ";" lines "${output}")
  set(suites "")
  set(suite "")
  foreach(line IN LISTS lines)
    if(line MATCHES "^([^ #][^ ]*)\\.( *#.*)?$")
      set(suite "${CMAKE_MATCH_1}")
    elseif(suite AND line MATCHES "^  ([^ ]+)")
      set(case "${CMAKE_MATCH_1}")
      if(NOT DEFINED runnable_${suite})
        list(APPEND suites "${suite}")
        set(runnable_${suite} FALSE)
        set(cases_${suite} 0)
      endif()
      math(EXPR cases_${suite} "${cases_${suite}} + 1")
      # A suite whose cases are all disabled (helpers that a test starts as
      # a child process) is registered disabled, as it would run nothing.
      if(NOT suite MATCHES "^DISABLED_" AND NOT case MATCHES "^DISABLED_")
        set(runnable_${suite} TRUE)
      endif()
    endif()
  endforeach()

  # Suites that share a process are gathered in `group` until it is full or
  # a suite that keeps its own test comes.
  # Its number of cases is a test's cost: in a fresh clone, where CTest
  # knows no timings, the larger tests then start before the small ones and
  # the run does not end on one of them.
  set(script "")
  set(group "")
  set(cost 0)
  foreach(suite IN LISTS suites)
    # (CTest reads this file without the project's policies: no IN_LIST.)
    list(FIND QVL_LONG_TEST_SUITES "${suite}" long)
    if(runnable_${suite} AND long EQUAL -1)
      list(APPEND group "${suite}")
      math(EXPR cost "${cost} + ${cases_${suite}}")
      list(LENGTH group size)
      if(size GREATER_EQUAL QVL_SUITES_PER_TEST)
        _qvl_add_suites_test(script "${executable}" "${workdir}" "${group}" ${cost})
        set(group "")
        set(cost 0)
      endif()
      continue()
    endif()
    if(NOT runnable_${suite})
      _qvl_add_suites_test(script "${executable}" "${workdir}" "${suite}" 0)
      _qvl_bracket(quoted "${suite}")
      string(APPEND script "set_tests_properties(${quoted} PROPERTIES DISABLED TRUE)\n")
    else()
      _qvl_add_suites_test(script "${executable}" "${workdir}" "${suite}" 1000)
    endif()
  endforeach()
  if(NOT group STREQUAL "")
    _qvl_add_suites_test(script "${executable}" "${workdir}" "${group}" ${cost})
  endif()
  file(WRITE "${tests_file}" "${script}")
endfunction()
