# Runs the practice generator twice with the same request and fails unless
# both runs print the same practice.
set(ENV{TZ} "America/New_York")
set(ENV{LC_ALL} "C.UTF-8")
foreach(run first second)
  execute_process(COMMAND ${QVLFMT} practice-generate --date 2025-03-04 --level College --minutes 90 --seed 7
    OUTPUT_VARIABLE ${run} RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "practice-generate failed: ${status}")
  endif()
endforeach()
if(NOT first STREQUAL second)
  message(FATAL_ERROR "two runs differ:\n${first}\n---\n${second}")
endif()
if(NOT first MATCHES "^[A-Za-z /-]+ · [0-9]+ yd\nTotal: [0-9]+ yards · ~[0-9]+ min\n")
  message(FATAL_ERROR "unexpected output:\n${first}")
endif()
